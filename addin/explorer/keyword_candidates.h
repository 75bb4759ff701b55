// The text work of an activity window's keyword list and keyword rules:
// which entries the keyword list offers, and how a chosen keyword becomes
// a rule. Plain functions on UTF-8 text, so every cut counts characters and
// never splits one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The first `characters` characters of `text` (all of it when shorter). A
// byte that does not start a well-formed sequence counts as one character.
std::string Utf8Left(std::string_view text, size_t characters);
size_t Utf8Length(std::string_view text);

// The description without the people suffix the import appends to it
// (" - " followed by the people text): every " - " + people is removed;
// failing that, when the people text has at least two characters, every
// " - " + people without its last character (the stored people text may
// end in a ";" that the description lacks). Exact comparison throughout.
std::string DescriptionWithoutPeople(const std::string& description, const std::string& people);

// The entries the keyword list offers, in order: the description without
// the people suffix cut to 60 characters, the application quoted (60
// characters inside the quotes), each non-empty ";" piece of the people
// text, and `placeholder`. Empty texts give no entry.
std::vector<std::string> KeywordCandidates(const std::string& description, const std::string& application,
                                           const std::string& people, const std::string& placeholder);

// A chosen keyword as a rule: trimmed of blanks, and a phrase (a double
// quote at one end) completed with the quote the other end lacks.
std::string KeywordRule(const std::string& keyword);

// Whether a rule would match every activity: empty, or only blanks and
// double quotes.
bool MatchesEverything(const std::string& rule);
