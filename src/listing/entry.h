// The listed entry, the table of entries and the scan that fills it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dos/dos.h"

constexpr int TABLE_SLOTS = 100;
// The scan fills at most this many records; slot 99 is never filled.
constexpr int MAX_ENTRIES = 99;
constexpr int NAME_WIDTH = 12;
constexpr uint8_t MARK_SELECTED = 'S';
constexpr uint8_t LISTED_ATTR_MASK = 0x17;
constexpr uint8_t SEARCH_ATTR_MASK = 0x1E;
constexpr int VOLUME_LABEL_CAPACITY = 12;
// The pattern a listing is read with: 19 characters and the zero. Commands
// on its entries take its drive and folder part.
constexpr size_t PATTERN_CAPACITY = 20;

struct file_entry {
    char name[NAME_WIDTH + 1];  // display form, always 12 characters
    uint8_t attr;               // DOS attributes AND 0x17
    uint16_t time;
    uint16_t date;
    uint64_t size;
    uint8_t mark;  // MARK_SELECTED or 0
};

extern char volume_label[VOLUME_LABEL_CAPACITY];
// How many entries the last scan's pattern matched (the volume label not
// counted), also those beyond the 99 listed, so that the screen can say
// that the listing is cut.
extern uint32_t matched_count;
// The DOS error that kept the last scan from reading its folder at all
// (too many open files, too little memory, a failing disk), 0 when the
// folder was read or simply holds nothing that matches.
extern int listing_failure;
extern dos_find_buffer find_buffer;

void set_find_buffer();
// 0 when an entry matches and find_buffer holds it, else DOS's error code
// (none matches, or why the search failed).
int find_first(const char* pattern);
// Fills the records from the entries that match; the index of the last
// record filled, -1 for none.
int16_t read_directory(file_entry** table, const char* pattern);
// The 12-character display form of a found name.
void display_name(const char* found, uint8_t masked_attr, char* name);
