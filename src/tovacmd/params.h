// An internal command's parameters checked against what it takes; DOS's
// message is written when they do not fit.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "tovacmd/command_line.h"

constexpr size_t ANY_NUMBER = static_cast<size_t>(-1);

bool params_fit(const command_args& args, size_t least, size_t most,
                std::initializer_list<std::string_view> switches = {});
