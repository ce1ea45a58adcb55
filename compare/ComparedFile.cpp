/*
 * Opens one side of a comparison and turns every failure it catches into a one-sentence Unreadable
 * reason, so the caller only checks that string. Samples and Metadata are filled only for a
 * decodable WAV file.
 */
#include "compare/ComparedFile.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "wave/FileBytes.h"
#include "wave/WaveSource.h"

std::unique_ptr<TComparedFile> OpenComparedFile(const std::string& path) {
    auto side = std::make_unique<TComparedFile>();
    side->Path = path;
    try {
        side->File = AudioFileOf(TFileBytes::Open(path, false));
        const TAudioFacts& facts = side->File.Facts;
        if (!facts.IsWave) {
            side->Unreadable = "It is not a WAV file.";
            return side;
        }
        if (!facts.Decodable) {
            side->Unreadable = facts.Refusal.empty() ? "Its audio cannot be read." : facts.Refusal;
            return side;
        }
        side->Samples.emplace(side->File.Bytes, facts);
        side->Metadata = MetadataOf(side->File);
    } catch (const TReadError& error) {
        // A read error's Reason is preferred, then its Problem, then the exception's own text.
        side->Unreadable = !error.Reason.empty()    ? error.Reason
                           : !error.Problem.empty() ? error.Problem
                                                    : std::string(error.what());
    } catch (const std::bad_alloc&) {
        side->Unreadable = "There is not enough memory to read it.";
    } catch (const std::exception& error) {
        side->Unreadable = error.what();
    }
    return side;
}
