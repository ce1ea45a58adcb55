/*
 * Turns the quality report's findings into reasons an edit is not written. StructureRefusals runs
 * the structure rules over the whole file, keeps only the failures listed in BrokenRules, and adds
 * a refusal of its own for big-endian files. ValueRefusals judges each set value apart from the
 * file it goes into: a bext value is written into a fresh description and run through the bext
 * rules, an INFO text is judged as a one-record INFO list, and an XML body goes through the
 * indenter. Every refusal ends with the rule's id and what that rule checks, as FindRule words it.
 */
#include "edit/EditRules.h"

#include <algorithm>
#include <cstring>

#include "edit/BextBody.h"
#include "meta/Metadata.h"
#include "report/BextRules.h"
#include "report/RuleCatalog.h"
#include "report/StructureRules.h"

namespace {

// The findings of the structure that leave a chunk's or the audio's place in doubt: a writer
// that trusted them would carry the fault into the new file, or lose what lies past it.
const char* const BrokenRules[] = {
    "structure.unreadable",
    "structure.not-wave",
    "structure.no-data",
    "structure.ds64",
    "structure.riff-size",
    "structure.data-cut-short",
    "structure.data-size-placeholder",
    "structure.partial-frame",
    "structure.chunk-cut-short",
    "structure.trailing-bytes",
};

// The rules that speak of each field of a description.
std::vector<std::string> BextRulesOf(const std::string& field) {
    if (field == "Description")
        return {"bext.description-length", "bext.ascii"};
    if (field == "Originator")
        return {"bext.originator-length", "bext.ascii"};
    if (field == "OriginatorReference")
        return {"bext.originator-reference-length", "bext.ascii"};
    if (field == "OriginationDate")
        return {"bext.origination-date"};
    if (field == "OriginationTime")
        return {"bext.origination-time"};
    if (field == "UMID")
        return {"bext.umid"};
    if (field == "CodingHistory")
        return {"bext.coding-history", "bext.ascii"};
    // TimeReference and the loudness fields have no rule here, and the empty list makes
    // AddFailures keep nothing for them.
    return {};
}

// An id that FindRule does not know keeps an empty text, as in "(rule x.y: )".
std::string RuleWords(const std::string& id) {
    const TRuleInfo* rule = FindRule(id);
    return "(rule " + id + ": " + (rule ? rule->Checks : "") + ")";
}

// Each failing finding of `rules` among `findings`, worded for `edit`.
void AddFailures(const TFieldEdit& edit, const std::vector<TFinding>& findings,
                 const std::vector<std::string>& rules, std::vector<std::string>& into) {
    // The fresh description's other, empty fields may fail rules of their own; filtering by
    // `rules` keeps those findings out of this edit's refusals.
    for (const TFinding& finding : findings)
        if (!finding.Holds && std::find(rules.begin(), rules.end(), finding.Id) != rules.end())
            into.push_back(edit.Label() + ": " + finding.Message + " " + RuleWords(finding.Id));
}

std::vector<std::string> BextValueRefusals(const TFieldEdit& edit) {
    std::vector<std::string> refusals;
    // The value alone in a fresh description, judged as the report judges a file's: what
    // other fields hold is not this edit's fault.
    TBody probe = NewBextBody();
    // A non-empty answer names why the value cannot be written at all.
    const std::string unwritable = SetBextField(probe, edit.Name, edit.Value);
    if (!unwritable.empty())
        return {}; // no rule can judge it: the edit itself refuses it, forced or not
    const TBextText text = BextTextField(edit.Name);
    const std::vector<std::string> rules = BextRulesOf(edit.Name);
    // Size is non-zero only for a fixed-size text field: a 40-byte value for a 32-byte field is
    // refused here under the field's first rule, for Description that is bext.description-length.
    if (text.Size > 0 && edit.Value.size() > text.Size) {
        refusals.push_back(edit.Label() + ": the text is " + std::to_string(edit.Value.size()) +
                           " bytes, longer than the field's " + std::to_string(text.Size) + " " +
                           RuleWords(rules.front()));
    }
    // The chunk points into `probe`, which lives until the return, so the findings read the bytes
    // just set.
    TMetaChunk chunk;
    chunk.Id = "bext";
    chunk.Size = chunk.BodySize = probe.size();
    chunk.Body = probe.data();
    TFileMetadata meta;
    AddFailures(edit, BextFindings({chunk}, meta, nullptr), rules, refusals);
    return refusals;
}

std::vector<std::string> InfoValueRefusals(const TFieldEdit& edit) {
    std::vector<std::string> refusals;
    if (edit.Value.find('\0') != std::string::npos)
        refusals.push_back(edit.Label() + ": the text holds a zero byte, which would end it " +
                           RuleWords("meta.info"));
    TFileMetadata meta;
    meta.Info.push_back({edit.Name, edit.Name, edit.Value, "UTF-8"});
    // Of the findings only the ICRD date rule is kept, so any other INFO id is refused only for a
    // zero byte.
    AddFailures(edit, BextFindings({}, meta, nullptr), {"info.icrd-date"}, refusals);
    return refusals;
}

std::vector<std::string> XmlValueRefusals(const TFieldEdit& edit) {
    TProblems problems;
    // The indented text is not kept; only the problems found while indenting refuse the value.
    IndentXml(edit.Value, edit.Name, problems);
    std::vector<std::string> refusals;
    for (const std::string& problem : problems)
        refusals.push_back(edit.Label() + ": " + problem + " " + RuleWords("meta.xml"));
    return refusals;
}

} // namespace

std::vector<std::string> StructureRefusals(const TAudioFile& file) {
    std::vector<std::string> refusals;
    // Without mapped bytes no metadata is read, and the third argument tells the rules so.
    const TFileMetadata meta = file.Bytes ? MetadataOf(file) : TFileMetadata{};
    for (const TFinding& finding : StructureFindings(file.Facts, meta, file.Bytes != nullptr))
        if (!finding.Holds &&
            std::find_if(std::begin(BrokenRules), std::end(BrokenRules),
                         [&](const char* id) { return finding.Id == id; }) != std::end(BrokenRules))
            refusals.push_back(finding.Id + ": " + finding.Message);
    if (file.Bytes && file.Facts.IsWave && file.Facts.Container == "RIFX")
        refusals.push_back("structure.other: a big-endian (RIFX) file is read, not edited.");
    return refusals;
}

std::vector<std::string> ValueRefusals(const TFieldEdit& edit) {
    // Taking a field or a chunk out breaks no value rule, so a removal is never refused here.
    if (edit.Remove)
        return {};
    switch (edit.Kind) {
    case fkBext:
        return BextValueRefusals(edit);
    case fkInfo:
        return InfoValueRefusals(edit);
    case fkXml:
        return XmlValueRefusals(edit);
    // A chunk edit is only ever a removal, which returned above, so it gets no refusals.
    case fkChunk:
        break;
    }
    return {};
}
