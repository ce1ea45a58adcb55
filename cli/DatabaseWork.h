#pragma once
// Work on riffdump's results database whose failure riffdump says and goes on from: a write,
// the last commit.

#include <cstdio>
#include <string>

#include "cli/ResultsDatabase.h"
#include "samples/NameText.h"

// Does `work`; a database error is said on standard error ("riffdump: the database NAME: why")
// and false returned.
template <class TWork> bool DoDatabaseWork(const std::string& name, TWork&& work) {
    try {
        work();
        return true;
    } catch (const TDatabaseError& error) {
        std::fprintf(stderr, "riffdump: the database %s: %s\n", NameText(name).c_str(),
                     error.what());
        return false;
    }
}
