#pragma once
// An option of riffdump's command line that takes a value: "--name VALUE" or "--name=VALUE".

#include <string>

// True when argument `i` is the option `name`: `value` is then its value (null when none
// follows), and `i` has moved past a value given apart.
inline bool TakesValue(int argc, char* argv[], int& i, const std::string& name,
                       const char*& value) {
    const std::string argument = argv[i];
    if (argument == name) {
        value = i + 1 < argc ? argv[++i] : nullptr;
        return true;
    }
    if (argument.rfind(name + "=", 0) == 0) {
        value = argv[i] + name.size() + 1;
        return true;
    }
    return false;
}
