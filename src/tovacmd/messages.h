// The interpreter's messages, in COMMAND's words.
#pragma once
#include "dos_vocabulary/dos_errors.h"

constexpr const char* MSG_BAD_COMMAND = "Bad command or file name";
constexpr const char* MSG_FILE_NOT_FOUND = dos_error_text(DOS_FILE_NOT_FOUND);
constexpr const char* MSG_PATH_NOT_FOUND = dos_error_text(DOS_PATH_NOT_FOUND);
constexpr const char* MSG_ACCESS_DENIED = dos_error_text(DOS_ACCESS_DENIED);
constexpr const char* MSG_INVALID_DRIVE = dos_error_text(DOS_INVALID_DRIVE);
constexpr const char* MSG_INVALID_DIRECTORY = "Invalid directory";
constexpr const char* MSG_CANNOT_MAKE_DIR = "Unable to create directory";
constexpr const char* MSG_CANNOT_REMOVE_DIR = "Invalid path, not directory,\r\nor directory not empty";
constexpr const char* MSG_DUPLICATE_OR_NOT_FOUND = "Duplicate file name or file not found";
constexpr const char* MSG_PARAMETER_MISSING = "Required parameter missing";
constexpr const char* MSG_TOO_MANY_PARAMETERS = "Too many parameters";
constexpr const char* MSG_INVALID_PARAMETER = "Invalid parameter";
constexpr const char* MSG_INVALID_SWITCH = "Invalid switch - ";
constexpr const char* MSG_ONTO_ITSELF = "File cannot be copied onto itself";
constexpr const char* MSG_CREATION_ERROR = "File creation error";
constexpr const char* MSG_DISK_FULL = "Insufficient disk space";
constexpr const char* MSG_TOO_MANY_OPEN_FILES = dos_error_text(DOS_TOO_MANY_OPEN_FILES);
constexpr const char* MSG_INSUFFICIENT_MEMORY = dos_error_text(DOS_INSUFFICIENT_MEMORY);
// A replace that would lose what the target held (its ACL, an extended
// attribute, its group) is not done.
constexpr const char* MSG_NOT_KEPT = "Cannot keep the target's permissions and attributes";
constexpr const char* MSG_ARE_YOU_SURE = "Are you sure (Y/N)?";
constexpr const char* MSG_STRIKE_A_KEY = "Strike a key when ready . . . ";
constexpr const char* MSG_ECHO_IS_ON = "ECHO is on";
constexpr const char* MSG_FILES_COPIED = " file(s) copied";
constexpr const char* MSG_USAGE = "Usage: tovacmd /c command";
