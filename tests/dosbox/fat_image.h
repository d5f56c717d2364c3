// FAT12 and FAT16 disk images for the DOSBox tests: built with dosfstools,
// filled and read back with mtools, their directory entries read straight
// from the image's bytes, and TOVA.COM run on them under DOSBox.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fat_image {

namespace fs = std::filesystem;

// One short directory entry as it stands in the image.
struct dir_entry {
    std::string name;      // as DOS gives it: "A.TXT", "SUB", "A B.TXT"
    uint8_t raw_name[11];  // the 8 + 3 bytes, blank-padded
    uint8_t attr = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
    uint16_t cluster = 0;
    uint64_t offset = 0;  // where its 32 bytes start in the image file
};

struct tool_result {
    int status = -1;
    std::string output;  // standard output
};

// Runs a program (argv[0] looked up on PATH, then in sbin) with the
// settings (NAME=VALUE) added to the environment; its standard output.
tool_result run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& settings = {});
// Where a program is: on PATH, then in sbin; "" when nowhere.
std::string tool_path(const std::string& name);

class image {
public:
    // A floppy image of the given size (mkfs.fat -C; 360, 720, 1440 KiB ...).
    static image floppy(const fs::path& file, int kib);
    // A hard-disk image: a partition table and one FAT16 partition from
    // sector 63, 16 heads and 63 sectors per track.
    static image hard_disk(const fs::path& file, int cylinders);

    const fs::path& file() const { return file_; }
    // mtools' name for the volume: the file, and where the FAT volume begins.
    std::string volume() const;
    // The DOSBox line that mounts the image as the given drive.
    std::string imgmount(char drive) const;

    // Filling, through mtools. Stamps are "YYYY-MM-DD HH:MM:SS", kept in
    // the image as given (the tools run with TZ=UTC); empty: now.
    void make_dir(const std::string& dos_path, const std::string& stamp = "") const;
    void put_file(const std::string& dos_path, const std::string& bytes, const std::string& stamp) const;
    // Many files into one directory ("" the root) with one mcopy, in the
    // order given, which becomes their directory order.
    void put_files(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& stamp) const;
    // mattrib flags such as {"+h", "+r", "-a"}.
    void set_attributes(const std::string& dos_path, const std::vector<std::string>& flags) const;
    // Sets the entry's stamp, both the one DOS shows (written) and the one
    // DOSBox 0.74 shows instead (created), so that the two agree.
    void set_stamp(const std::string& dos_path, const std::string& stamp) const;
    void set_stamp_words(const std::string& dos_path, uint16_t date, uint16_t time) const;
    // The volume label (mlabel).
    void set_label(const std::string& label) const;
    // Changes the 32 bytes of the entry dos_path in place (a name mtools
    // will not write, a stamp outside what a host file can have).
    void edit_entry(const std::string& dos_path, const std::function<void(uint8_t* bytes)>& edit) const;

    // The short entries of a directory ("" the root) in directory order,
    // long-name parts and deleted entries left out.
    std::vector<dir_entry> entries(const std::string& dir) const;
    // The entry dos_path; false when there is none.
    bool find(const std::string& dos_path, dir_entry* found) const;
    // Bytes free on the volume, from its FAT.
    uint64_t free_bytes() const;
    uint64_t cluster_bytes() const;
    // The entries one directory can hold when it is the FAT12/16 root.
    int root_capacity() const;

    // Reading back through mtools and dosfstools.
    tool_result mdir(const std::string& dir) const;          // mdir -a
    tool_result mtype(const std::string& dos_path) const;    // mtype, the bytes
    tool_result mattrib(const std::string& dos_path) const;  // mattrib
    tool_result fsck() const;                                // fsck.fat -n

private:
    image(fs::path file, uint64_t offset, bool partitioned)
        : file_(std::move(file)), offset_(offset), partitioned_(partitioned) {}
    tool_result mtools(const std::string& tool, const std::vector<std::string>& flags,
                       const std::string& dos_path) const;
    std::vector<uint8_t> read_bytes(uint64_t at, size_t length) const;
    struct geometry;
    geometry layout() const;
    std::vector<dir_entry> read_directory(uint16_t cluster, bool root) const;

    fs::path file_;
    uint64_t offset_;  // where the FAT volume begins
    bool partitioned_;
};

// The tools the image tests need, each found on PATH; the names of those
// missing, empty when all are there.
std::string missing_tools();

// A run of TOVA.COM under DOSBox on mounted images.
struct tova_run {
    std::vector<std::pair<char, const image*>> drives;  // C: must be one
    fs::path program;                                   // empty: TOVA.COM
    std::vector<std::string> args;
    std::string keys;                 // its standard input
    std::vector<std::string> before;  // DOS commands on C: first
    bool log_int21 = false;           // LOG21.COM loaded before TOVA.COM
};

struct tova_result {
    int dosbox_status = -1;
    int exit_status = -1;
    std::string output;  // what TOVA.COM wrote
    std::string log;     // LOG21's lines, with log_int21
};

// Runs in work (a folder of the test's own), with the given programs.
tova_result run_tova(const fs::path& work, const tova_run& run, const fs::path& tova_com, const fs::path& log21_com,
                     const fs::path& run_dosbox);

}  // namespace fat_image
