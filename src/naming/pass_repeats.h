// Why a directory pass is run again, and what the next run knows from its
// start. Private to the naming rules; header only.
//
// A pass reads the directory once and decides what it can; some things it
// learns only after they mattered: a family it did not track turns out to
// need aliases, a wide alias it did not watch from the start is contested,
// a claimant needs more wide attempts than were looked at, or more natural
// names spell wide aliases before the watch started than it keeps. Each
// such finding is recorded here, and the pass is repeated with it known
// from the start. What is known only grows, so the repeats end.
#pragma once
#include <unordered_set>
#include <vector>

#include "naming/aliases_internal.h"
#include "naming/matching_internal.h"

namespace host_fs {

// What a pass knows before it reads the first entry.
struct pass_knowledge {
    std::unordered_set<family_key> tracked_families;  // families remembered from the start
    std::vector<wide_slot> tracked_wide;              // wide aliases watched from the start
    unsigned wide_attempts = WIDE_ATTEMPTS;           // wide attempts looked at per claimant
    bool wide_from_start = false;                     // watch wide aliases from the first entry on
};

// What a pass found out too late to decide.
struct repeat_reasons {
    std::unordered_set<family_key> late_families;  // needed aliases too late
    std::vector<wide_slot> late_wide;              // wide aliases needed but not watched from the start
    bool more_attempts = false;                    // a claimant needed more wide attempts
    bool wide_too_late = false;                    // wide aliases had to be watched from the start

    // Whether the pass must run again with what it learnt; attempts are
    // doubled only so far: past that a claimant that lost them all goes
    // without a name rather than the pass without an end.
    bool any(const pass_knowledge& known) const {
        return !late_families.empty() || !late_wide.empty() ||
               (more_attempts && known.wide_attempts < WIDE_ATTEMPTS_MAX) || wide_too_late;
    }

    // Adds what was learnt to what the next run knows from its start.
    void teach(pass_knowledge* known) const {
        if (wide_too_late) known->wide_from_start = true;
        for (family_key key : late_families) known->tracked_families.insert(key);
        for (const wide_slot& slot : late_wide) known->tracked_wide.push_back(slot);
        if (more_attempts && known->wide_attempts < WIDE_ATTEMPTS_MAX) known->wide_attempts *= 2;
    }
};

}  // namespace host_fs
