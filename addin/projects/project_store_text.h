// The text form of the project store, as kept in the registry value
// "ProjectXML": one element per project, each followed by "|", no root:
//
//   <project><name>..</name><subjrules>..</subjrules><peoplerules>..</peoplerules>
//   <notsubjrules>..</notsubjrules><precedence>..</precedence><bcmbillable>True|False</bcmbillable></project>|
//
// Texts are escaped for XML, and "|" is written "&#124;" so that no stored
// element holds the separator. Values written before that may hold a bare
// "|" in a rule; ReadStore reads such a project whole.
// Pure text work; no log, no registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StoredProject {
  std::string name;
  std::string subject_rule;
  std::string people_rule;
  std::string not_subject_rule;
  std::string precedence;  // "1", "2" or "3"
  bool billable = false;
  bool operator==(const StoredProject&) const = default;
};

// `text` escaped: "&", ">", "<", "'", the double quote, "|" and the carriage
// return.
std::string xmlize(std::string_view text);

// One stored element, fields in the store's order.
std::string ProjectElement(const StoredProject& project);

// The pieces of a stored value: the texts before each "|", and a
// non-empty rest after the last one. Empty pieces are kept (the caller
// reports them).
std::vector<std::string_view> StorePieces(std::string_view value);

// One piece read back, or the reason it cannot be: not well-formed, root
// other than "project", no "name". A missing rule element reads "", a
// precedence other than "1", "2", "3" reads "2", and only exactly "True"
// is billable.
struct ParsedPiece {
  std::optional<StoredProject> project;
  std::string problem;
};
ParsedPiece ParseProjectElement(std::string_view piece);

// A stored value read piece by piece, in its order. A piece that does not
// read and opens an element is read again together with the pieces after
// it, up to the one that closes the element, "|" included: an older value
// split a project wherever a rule held a bare "|". When that reads as one
// project, `text` spans all of them; else the piece stands alone.
struct StoredPiece {
  std::string_view text;  // within the value
  ParsedPiece parsed;
};
std::vector<StoredPiece> ReadStore(std::string_view value);
