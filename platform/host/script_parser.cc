/*
 * Turns script text into ScriptCommand values. ParseScript feeds each line, with its number from
 * 1, to ParseLine. ParseLine splits the line into words, strips a leading bare "!" as the
 * expect-failure marker and passes the rest to ParseCommand. ParseCommand resolves the name
 * against the catalogue, trying the two-word name before the one-word name. It then either takes
 * the leading arguments and parses the held command recursively, for a spec that nests, or sorts
 * the remaining words into arguments and options and checks their count. Every problem is thrown
 * as a ScriptError that carries the line number.
 */
#include "platform/host/script_parser.h"

#include <algorithm>
#include <string>

#include "platform/host/script_error.h"
#include "platform/host/script_words.h"

namespace platform::host {
namespace {

// A command name must be a bare word: quoting it or giving it a "=" makes it text, so
// "\"explorer\" open" never names a command.
bool IsCommandWord(const Word& w) { return !w.quoted && w.option.empty(); }

bool IsGroupName(std::string_view word) {
  const auto& table = Commands();
  return std::any_of(table.begin(), table.end(), [&](const CommandSpec& s) {
    // The catalogue name must be strictly longer and have a space right after the prefix:
    // "explorer" matches "explorer open", but not "explorers" or a command named just "explorer".
    return s.name.size() > word.size() && s.name.starts_with(word) && s.name[word.size()] == ' ';
  });
}

// 1 gives "1 argument" and 2 gives "2 arguments".
std::string ArgumentCount(int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

std::string ExpectedCount(const CommandSpec& spec) {
  // Min 1 with kAnyNumber gives "at least 1 argument"; min 1 and max 3 gives "1 to 3 arguments".
  if (spec.max_args == kAnyNumber) return "at least " + ArgumentCount(spec.min_args);
  if (spec.min_args == spec.max_args) return ArgumentCount(spec.min_args);
  return std::to_string(spec.min_args) + " to " + std::to_string(spec.max_args) + " arguments";
}

// Builds the command that starts at words[first]. For a command that holds
// another (`later`, `at`) the expected failure belongs to the held command,
// which is the one that can fail.
ScriptCommand ParseCommand(const std::vector<Word>& words, size_t first, int line, bool expect_failure) {
  if (!IsCommandWord(words[first])) throw ScriptError(line, "a line must start with a command name");
  const CommandSpec* spec = nullptr;
  size_t next = first + 1;
  // When the pair is not in the catalogue, next stays at first + 1, so the second word becomes the
  // first argument of the one-word command.
  if (next < words.size() && IsCommandWord(words[next])) {
    spec = FindCommand(words[first].text + " " + words[next].text);
    if (spec) ++next;
  }
  if (!spec) spec = FindCommand(words[first].text);
  if (!spec) {
    std::string name = words[first].text;
    // For a group prefix the message also names the second word, so a misspelt subcommand reads as
    // "explorer opne" rather than just "explorer".
    if (IsGroupName(name) && first + 1 < words.size()) name += " " + words[first + 1].text;
    throw ScriptError(line, "unknown command \"" + name + "\" (try help)");
  }

  ScriptCommand command;
  command.spec = spec;
  // A nesting command never carries the marker itself; the flag is passed on to the held command
  // below, which is the one that runs and can fail.
  command.expect_failure = expect_failure && !spec->nests;
  command.line = line;
  if (spec->nests) {
    for (int i = 0; i < spec->min_args; ++i, ++next) {
      // The leading arguments of a nesting command must be plain words; running out of words, or
      // meeting an option here, stops the parse.
      if (next == words.size() || !words[next].option.empty()) {
        throw ScriptError(line, std::string(spec->name) + " needs " + ArgumentCount(spec->min_args) +
                                    " before its command (usage: " + std::string(spec->usage) + ")");
      }
      command.args.push_back(words[next].text);
    }
    if (next == words.size()) throw ScriptError(line, std::string(spec->name) + " needs a command to hold");
    auto held = ParseCommand(words, next, line, expect_failure);
    // Only one level of nesting is allowed, so "later later ..." is refused after the held command
    // has parsed.
    if (held.spec->nests) throw ScriptError(line, std::string(spec->name) + " cannot hold another " +
                                                      std::string(held.spec->name));
    // A shared pointer to const lets copies of the outer command share one held command without
    // changing it.
    command.deferred = std::make_shared<const ScriptCommand>(std::move(held));
    return command;
  }

  for (size_t i = next; i < words.size(); ++i) {
    const Word& w = words[i];
    if (w.option.empty()) {
      command.args.push_back(w.text);
      continue;
    }
    if (!AcceptsOption(*spec, w.option)) {
      throw ScriptError(line, std::string(spec->name) + " has no option \"" + w.option + "\"");
    }
    // A second use of the same option name is refused rather than replacing the first value.
    if (command.Option(w.option)) throw ScriptError(line, "option \"" + w.option + "\" given twice");
    command.options.emplace_back(w.option, w.text);
  }
  int count = static_cast<int>(command.args.size());
  // Only the plain arguments are counted here; options gathered in the loop do not add to the
  // count.
  if (count < spec->min_args || (spec->max_args != kAnyNumber && count > spec->max_args)) {
    throw ScriptError(line, std::string(spec->name) + " takes " + ExpectedCount(*spec) + ", got " +
                                std::to_string(count) + " (usage: " + std::string(spec->usage) + ")");
  }
  return command;
}

}  // namespace

std::optional<ScriptCommand> ParseLine(std::string_view line, int line_number) {
  std::vector<Word> words = SplitWords(line, line_number);
  if (words.empty()) return std::nullopt;
  // A quoted "!" is ordinary text, so it fails in ParseCommand with "a line must start with a
  // command name".
  bool expect_failure = IsCommandWord(words[0]) && words[0].text == "!";
  size_t first = expect_failure ? 1 : 0;
  // A line holding only "!" has no command to mark.
  if (first == words.size()) throw ScriptError(line_number, "\"!\" must be followed by a command");
  return ParseCommand(words, first, line_number, expect_failure);
}

std::vector<ScriptCommand> ParseScript(std::istream& in) {
  std::vector<ScriptCommand> commands;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines are counted too, so every error names the line as it stands in the
    // file.
    ++number;
    if (auto command = ParseLine(text, number)) commands.push_back(std::move(*command));
  }
  return commands;
}

}  // namespace platform::host
