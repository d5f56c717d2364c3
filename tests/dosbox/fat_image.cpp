#include "fat_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dos_vocabulary/dos_types.h"
#include "support/process.h"
#include "support/temp_tree.h"

namespace fat_image {

namespace {

constexpr uint64_t SECTOR = 512;
constexpr int HEADS = 16;
constexpr int SECTORS_PER_TRACK = 63;
// A long-name entry carries all four low bits.
constexpr uint8_t ATTR_LONG_NAME = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME;
constexpr uint8_t DELETED = 0xE5;
constexpr int DOSBOX_SECONDS = 40;

// mtools must not refuse an image whose geometry it does not know, and
// keeps host stamps in local time: UTC keeps them as given.
const std::vector<std::string> MTOOLS_ENV = {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", "TZ=UTC"};
// dosfstools lives in sbin, which a user's PATH may lack.
const char* const TOOL_DIRS[] = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};

void must(const tool_result& result, const std::string& what) {
    if (result.status != 0) throw std::runtime_error(what + " failed: " + result.output);
}

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t long_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(word_at(b, at)) | (static_cast<uint32_t>(word_at(b, at + 2)) << 16);
}

// "A       TXT" gives "A.TXT"; blanks inside a part are kept.
std::string name_of(const uint8_t* raw) {
    std::string base(reinterpret_cast<const char*>(raw), 8);
    std::string ext(reinterpret_cast<const char*>(raw + 8), 3);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') == std::string::npos ? 0 : ext.find_last_not_of(' ') + 1);
    if (!base.empty() && static_cast<uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(DELETED);
    return ext.empty() ? base : base + "." + ext;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> path_parts(const std::string& dos_path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : dos_path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// "YYYY-MM-DD HH:MM:SS" as DOS date and time words.
void dos_stamp(const std::string& stamp, uint16_t* date, uint16_t* time) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) {
        throw std::runtime_error("not a stamp: " + stamp);
    }
    *date = static_cast<uint16_t>(((y - 1980) << 9) | (mo << 5) | d);
    *time = static_cast<uint16_t>((h << 11) | (mi << 5) | (s / 2));
}

// mtools takes "/" between folders.
std::string slashed(std::string dos_path) {
    for (char& c : dos_path) {
        if (c == '\\') c = '/';
    }
    return dos_path;
}

// Stamps a host file with a UTC time, as mcopy -m carries it over.
void set_host_stamp(const fs::path& host, const std::string& stamp) {
    if (!stamp.empty()) support::set_mtime(host.string(), support::utc(stamp));
}

}  // namespace

std::string tool_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    }
    for (const char* d : TOOL_DIRS) {
        if (access((std::string(d) + "/" + name).c_str(), X_OK) == 0) return std::string(d) + "/" + name;
    }
    return "";
}

tool_result run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& settings) {
    support::spawn_options options;
    options.argv = argv;
    options.argv[0] = tool_path(argv[0]);
    options.env = support::environment_with(settings);
    tool_result result;
    if (options.argv[0].empty()) {
        result.output = argv[0] + " not found";
        return result;
    }
    const support::run_outcome outcome = support::run_program(options, "", 60000);
    result.output = outcome.out;
    if (outcome.status && WIFEXITED(*outcome.status)) result.status = WEXITSTATUS(*outcome.status);
    return result;
}

std::string missing_tools() {
    std::string missing;
    for (const char* tool : {"dosbox", "mkfs.fat", "fsck.fat", "mcopy", "mmd", "mdir", "mtype", "mattrib"}) {
        if (tool_path(tool).empty()) missing += std::string(missing.empty() ? "" : " ") + tool;
    }
    return missing;
}

image image::floppy(const fs::path& file, int kib) {
    fs::remove(file);
    must(run_tool({"mkfs.fat", "-C", file.string(), std::to_string(kib)}), "mkfs.fat");
    return image(file, 0, false);
}

image image::hard_disk(const fs::path& file, int cylinders) {
    const uint64_t total = static_cast<uint64_t>(cylinders) * HEADS * SECTORS_PER_TRACK;
    const uint64_t start = SECTORS_PER_TRACK;
    const fs::path part = file.string() + ".part";
    fs::remove(part);
    must(run_tool({"mkfs.fat", "-F", "16", "-g", std::to_string(HEADS) + "/" + std::to_string(SECTORS_PER_TRACK), "-h",
                   std::to_string(start), "-C", part.string(), std::to_string((total - start) * SECTOR / 1024)}),
         "mkfs.fat");
    // The partition table: one FAT16 partition (type 6) from sector 63 to
    // the end, its CHS bounds as DOS expects them.
    std::string disk(start * SECTOR, '\0');
    const uint64_t last_cylinder = static_cast<uint64_t>(cylinders) - 1;
    const uint8_t entry[16] = {0x80,
                               1,
                               1,
                               0,
                               0x06,
                               HEADS - 1,
                               static_cast<uint8_t>(SECTORS_PER_TRACK | ((last_cylinder >> 8) & 3) << 6),
                               static_cast<uint8_t>(last_cylinder & 0xFF),
                               static_cast<uint8_t>(start),
                               static_cast<uint8_t>(start >> 8),
                               0,
                               0,
                               static_cast<uint8_t>(total - start),
                               static_cast<uint8_t>((total - start) >> 8),
                               static_cast<uint8_t>((total - start) >> 16),
                               static_cast<uint8_t>((total - start) >> 24)};
    std::memcpy(&disk[0x1BE], entry, sizeof entry);
    disk[510] = static_cast<char>(0x55);
    disk[511] = static_cast<char>(0xAA);
    support::write_file(file, disk + support::read_file(part));
    fs::remove(part);
    return image(file, start * SECTOR, true);
}

std::string image::imgmount(char drive) const {
    if (!partitioned_) return std::string("imgmount ") + drive + " \"" + file_.string() + "\" -t floppy";
    const uint64_t cylinders = fs::file_size(file_) / (SECTOR * HEADS * SECTORS_PER_TRACK);
    return std::string("imgmount ") + drive + " \"" + file_.string() + "\" -t hdd -fs fat -size 512," +
           std::to_string(SECTORS_PER_TRACK) + "," + std::to_string(HEADS) + "," + std::to_string(cylinders);
}

std::string image::volume() const {
    return offset_ == 0 ? file_.string() : file_.string() + "@@" + std::to_string(offset_);
}

tool_result image::mtools(const std::string& tool, const std::vector<std::string>& flags,
                          const std::string& dos_path) const {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.insert(argv.end(), {"-i", volume(), "::" + slashed(dos_path)});
    return run_tool(argv, MTOOLS_ENV);
}

void image::make_dir(const std::string& dos_path, const std::string& stamp) const {
    must(mtools("mmd", {}, dos_path), "mmd " + dos_path);
    if (!stamp.empty()) set_stamp(dos_path, stamp);
}

void image::set_label(const std::string& label) const {
    must(run_tool({"mlabel", "-i", volume(), "::" + label}, MTOOLS_ENV), "mlabel " + label);
}

void image::set_stamp(const std::string& dos_path, const std::string& stamp) const {
    uint16_t date = 0;
    uint16_t time = 0;
    dos_stamp(stamp, &date, &time);
    set_stamp_words(dos_path, date, time);
}

void image::set_stamp_words(const std::string& dos_path, uint16_t date, uint16_t time) const {
    edit_entry(dos_path, [&](uint8_t* e) {
        for (int at : {14, 22}) {
            e[at] = static_cast<uint8_t>(time);
            e[at + 1] = static_cast<uint8_t>(time >> 8);
            e[at + 2] = static_cast<uint8_t>(date);
            e[at + 3] = static_cast<uint8_t>(date >> 8);
        }
        e[13] = 0;
    });
}

void image::put_file(const std::string& dos_path, const std::string& bytes, const std::string& stamp) const {
    const fs::path host = file_.string() + ".put";
    support::write_file(host, bytes);
    set_host_stamp(host, stamp);
    must(run_tool({"mcopy", "-o", "-m", "-i", volume(), host.string(), "::" + slashed(dos_path)}, MTOOLS_ENV),
         "mcopy " + dos_path);
    fs::remove(host);
}

void image::put_files(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& stamp) const {
    const fs::path folder = file_.string() + ".files";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> argv = {"mcopy", "-o", "-m", "-i", volume()};
    for (const auto& [name, bytes] : files) {
        support::write_file(folder / name, bytes);
        set_host_stamp(folder / name, stamp);
        argv.push_back((folder / name).string());
    }
    argv.push_back("::" + slashed(dir) + "/");
    must(run_tool(argv, MTOOLS_ENV), "mcopy into " + dir);
    fs::remove_all(folder);
}

void image::set_attributes(const std::string& dos_path, const std::vector<std::string>& flags) const {
    must(mtools("mattrib", flags, dos_path), "mattrib " + dos_path);
}

struct image::geometry {
    uint64_t bytes_per_sector;
    uint64_t cluster_bytes;
    uint64_t fat_at;
    uint64_t root_at;
    uint64_t root_entries;
    uint64_t data_at;
    uint64_t clusters;
    bool fat12;
};

std::vector<uint8_t> image::read_bytes(uint64_t at, size_t length) const {
    std::vector<uint8_t> bytes(length);
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_ + at));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    return bytes;
}

image::geometry image::layout() const {
    const std::vector<uint8_t> boot = read_bytes(0, SECTOR);
    geometry g{};
    g.bytes_per_sector = word_at(boot, 11);
    g.cluster_bytes = g.bytes_per_sector * boot[13];
    const uint64_t reserved = word_at(boot, 14);
    const uint64_t fats = boot[16];
    g.root_entries = word_at(boot, 17);
    const uint64_t total = word_at(boot, 19) != 0 ? word_at(boot, 19) : long_at(boot, 32);
    const uint64_t fat_sectors = word_at(boot, 22);
    g.fat_at = reserved * g.bytes_per_sector;
    g.root_at = (reserved + fats * fat_sectors) * g.bytes_per_sector;
    g.data_at = g.root_at + g.root_entries * 32;
    g.clusters = (total * g.bytes_per_sector - g.data_at) / g.cluster_bytes;
    g.fat12 = g.clusters < 4085;
    return g;
}

namespace {

uint32_t fat_entry(const std::vector<uint8_t>& fat, bool fat12, uint32_t cluster) {
    if (!fat12) return word_at(fat, cluster * 2);
    const uint16_t pair = word_at(fat, cluster + cluster / 2);
    return cluster & 1 ? pair >> 4 : pair & 0x0FFF;
}

}  // namespace

std::vector<dir_entry> image::read_directory(uint16_t cluster, bool root) const {
    const geometry g = layout();
    std::vector<std::pair<uint64_t, uint64_t>> spans;  // where and how long
    if (root) {
        spans.emplace_back(g.root_at, g.root_entries * 32);
    } else {
        const std::vector<uint8_t> fat = read_bytes(g.fat_at, (g.clusters + 2) * 2);
        uint32_t c = cluster;
        while (c >= 2 && c < g.clusters + 2 && spans.size() <= g.clusters) {
            spans.emplace_back(g.data_at + (c - 2) * g.cluster_bytes, g.cluster_bytes);
            c = fat_entry(fat, g.fat12, c);
        }
    }
    std::vector<dir_entry> found;
    for (const auto& [at, length] : spans) {
        const std::vector<uint8_t> bytes = read_bytes(at, length);
        for (size_t i = 0; i + 32 <= bytes.size(); i += 32) {
            const uint8_t* e = &bytes[i];
            if (e[0] == 0) return found;
            if (e[0] == DELETED || e[11] == ATTR_LONG_NAME) continue;
            dir_entry d;
            std::memcpy(d.raw_name, e, 11);
            d.name = name_of(e);
            d.attr = e[11];
            d.time = static_cast<uint16_t>(e[22] | (e[23] << 8));
            d.date = static_cast<uint16_t>(e[24] | (e[25] << 8));
            d.cluster = static_cast<uint16_t>(e[26] | (e[27] << 8));
            d.size = static_cast<uint32_t>(e[28] | (e[29] << 8) | (e[30] << 16) | (static_cast<uint32_t>(e[31]) << 24));
            d.offset = offset_ + at + i;
            found.push_back(d);
        }
    }
    return found;
}

bool image::find(const std::string& dos_path, dir_entry* found) const {
    const std::vector<std::string> parts = path_parts(dos_path);
    if (parts.empty()) return false;
    uint16_t cluster = 0;
    bool root = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool matched = false;
        for (const dir_entry& e : read_directory(cluster, root)) {
            if (upper(e.name) != upper(parts[i])) continue;
            if (i + 1 == parts.size()) {
                *found = e;
                return true;
            }
            if (!(e.attr & ATTR_DIRECTORY)) return false;
            cluster = e.cluster;
            root = cluster == 0;
            matched = true;
            break;
        }
        if (!matched) return false;
    }
    return false;
}

std::vector<dir_entry> image::entries(const std::string& dir) const {
    if (path_parts(dir).empty()) return read_directory(0, true);
    dir_entry d;
    if (!find(dir, &d) || !(d.attr & ATTR_DIRECTORY)) throw std::runtime_error("no directory " + dir);
    return read_directory(d.cluster, d.cluster == 0);
}

void image::edit_entry(const std::string& dos_path, const std::function<void(uint8_t* bytes)>& edit) const {
    dir_entry d;
    if (!find(dos_path, &d)) throw std::runtime_error("no entry " + dos_path);
    std::fstream io(file_, std::ios::binary | std::ios::in | std::ios::out);
    io.seekg(static_cast<std::streamoff>(d.offset));
    uint8_t bytes[32];
    io.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    edit(bytes);
    io.seekp(static_cast<std::streamoff>(d.offset));
    io.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

uint64_t image::free_bytes() const {
    const geometry g = layout();
    const std::vector<uint8_t> fat = read_bytes(g.fat_at, (g.clusters + 2) * 2);
    uint64_t free = 0;
    for (uint32_t c = 2; c < g.clusters + 2; ++c) {
        if (fat_entry(fat, g.fat12, c) == 0) ++free;
    }
    return free * g.cluster_bytes;
}

uint64_t image::cluster_bytes() const { return layout().cluster_bytes; }

int image::root_capacity() const { return static_cast<int>(layout().root_entries); }

tool_result image::mdir(const std::string& dir) const { return mtools("mdir", {"-a"}, dir); }

tool_result image::mtype(const std::string& dos_path) const { return mtools("mtype", {}, dos_path); }

tool_result image::mattrib(const std::string& dos_path) const { return mtools("mattrib", {}, dos_path); }

tool_result image::fsck() const {
    if (offset_ == 0) return run_tool({"fsck.fat", "-n", file_.string()});
    // fsck.fat takes a volume, not a disk: the partition goes alone.
    const fs::path part = file_.string() + ".fsck";
    const std::string disk = support::read_file(file_);
    support::write_file(part, disk.substr(offset_));
    tool_result result = run_tool({"fsck.fat", "-n", part.string()});
    fs::remove(part);
    return result;
}

tova_result run_tova(const fs::path& work, const tova_run& run, const fs::path& tova_com, const fs::path& log21_com,
                     const fs::path& run_dosbox) {
    const fs::path programs = work / "d";
    fs::create_directories(programs);
    const fs::path program = run.program.empty() ? tova_com : run.program;
    const fs::path copy = programs / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = {run_dosbox.string()};
    support::write_file(work / "keys", run.keys);
    argv.insert(argv.end(), {"-k", (work / "keys").string()});
    for (const auto& [drive, disk] : run.drives) argv.insert(argv.end(), {"-m", disk->imgmount(drive)});
    if (run.log_int21) {
        fs::copy_file(log21_com, programs / "LOG21.COM", fs::copy_options::overwrite_existing);
        argv.insert(argv.end(), {"-b", "D:\\LOG21.COM", "-a", "D:\\LOG21.COM D >E:\\LOG.TXT"});
    }
    for (const std::string& b : run.before) argv.insert(argv.end(), {"-b", b});
    argv.insert(argv.end(), {"-", (work / "run").string(), copy.string()});
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    tova_result result;
    result.dosbox_status = run_tool(argv, {"DOSBOX_TIMEOUT=" + std::to_string(DOSBOX_SECONDS)}).status;
    result.output = support::read_file(work / "run" / "e" / "OUT.TXT");
    const std::string exit_text = support::read_file(work / "run" / "e" / "STATUS.TXT");
    if (!exit_text.empty()) result.exit_status = std::atoi(exit_text.c_str());
    if (run.log_int21) result.log = support::read_file(work / "run" / "e" / "LOG.TXT");
    return result;
}

}  // namespace fat_image
