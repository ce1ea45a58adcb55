/*
 * Pairs the WAV files found under two folders by their path relative to each folder. Each folder
 * is walked recursively for regular files with a WAV extension. Every relative path becomes one
 * pair that holds its full path under both folders and the folder or folders it was found in. A
 * map keyed by relative path merges the two lists and returns the pairs sorted by path. A folder
 * that is not a directory, or an error during the walk, throws runtime_error.
 */
#include "cli/FolderPairs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

namespace {

bool IsWaveName(const std::string& name) {
    // Only the text after the last dot counts, in any case: "take.WAV" matches, while
    // "take.wav.bak" and a name with no dot do not.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ending = name.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending == "wav" || ending == "wave" || ending == "bwf" || ending == "rf64" ||
           ending == "bw64";
}

// The WAV files below `folder`, by their path below it.
std::vector<std::string> WaveFilesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::runtime_error(folder + ": " +
                                 (error ? error.message() : std::string("not a folder")));
    std::vector<std::string> paths;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
    // increment(error) reports failures in error instead of throwing. The loop stops at the first
    // failure, and the check below then throws.
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !IsWaveName(it->path().filename().string()))
            continue;
        // The relative path is the key both folders share: "A/x/take.wav" under "A" becomes
        // "x/take.wav".
        paths.push_back(it->path().lexically_relative(folder).string());
    }
    if (error)
        throw std::runtime_error(folder + ": " + error.message());
    return paths;
}

std::string Below(const std::string& folder, const std::string& path) {
    return (std::filesystem::path(folder) / path).string();
}

} // namespace

std::vector<TFolderPair> FolderPairs(const std::string& folderA, const std::string& folderB) {
    std::map<std::string, TFolderPair> pairs;
    for (const std::string& path : WaveFilesBelow(folderA))
        pairs[path] = {path, Below(folderA, path), Below(folderB, path), true, false};
    for (const std::string& path : WaveFilesBelow(folderB)) {
        auto found = pairs.find(path);
        if (found != pairs.end())
            found->second.InB = true;
        else
            pairs[path] = {path, Below(folderA, path), Below(folderB, path), false, true};
    }
    std::vector<TFolderPair> out;
    for (auto& [path, pair] : pairs)
        out.push_back(std::move(pair));
    return out;
}
