/*
 * Parses command-line arguments against a list of option specs and formats usage and help text.
 * OptionParser keeps the specs in the order add_option receives them. parse first turns every
 * argument into a Token: a value, the end of options, a known option with its spec index and any
 * attached value, or an unknown option. It then fills ParsedOptions with defaults, checks and
 * stores each given value, and finally reports missing required options and then unrecognised
 * arguments. ParsedOptions stores every value as text and converts it only when whole_number or
 * real_number is called.
 */
#include "cli/option_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "cli/number_literals.h"
#include "platform/text/letter_case.h"

namespace cli {

namespace {

constexpr const char* kShortHelpName = "-h";
constexpr const char* kLongHelpName = "--help";
constexpr const char* kHelpHelp = "show this help message and exit";
constexpr const char* kEndOfOptions = "--";
// The help option's spec index in tokens; it cannot clash with a real index into specs_, which
// starts at zero.
constexpr int kHelpSpecIndex = -1;

// Layout of usage and help: text width, the column where help texts start, the entry indent.
constexpr std::size_t kTextWidth = 78;
constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kEntryIndent = 2;

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "-12" or "-1.5" or "-.5": a minus sign, digits, and at most one point followed by digits.
bool looks_like_negative_number(std::string_view argument) {
  // Example: "-1.5" passes; "-1." fails on its empty fraction, "-" on its size and "-x" on the
  // non-digit.
  if (argument.size() < 2 || argument.front() != '-') return false;
  const std::string_view number = argument.substr(1);
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos) return all_digits(number);
  const std::string_view fraction = number.substr(point + 1);
  return all_digits(number.substr(0, point)) && !fraction.empty() && all_digits(fraction);
}

std::vector<std::string> split_words(const std::string& text) {
  // Splits on any white space, so runs of blanks and line breaks in a help text collapse to single
  // spaces when wrapped.
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Lays the words out in lines of at most kTextWidth: the first line after first_prefix, the
// others after indent blanks. A word longer than a line gets a line of its own.
std::string wrap(const std::vector<std::string>& words, const std::string& first_prefix,
                 std::size_t indent) {
  std::string out = first_prefix;
  std::size_t line_length = first_prefix.size();
  bool line_has_word = false;
  for (const std::string& word : words) {
    // Example: with 70 characters on the line, a 10-character word needs 70 + 1 + 10 = 81 > 78 and
    // starts a new line at indent. The first word of a line is never moved, which is how an
    // over-long word gets a line to itself.
    if (line_has_word && line_length + 1 + word.size() > kTextWidth) {
      out += '\n' + std::string(indent, ' ');
      line_length = indent;
      line_has_word = false;
    }
    if (line_has_word) {
      out += ' ';
      ++line_length;
    }
    out += word;
    line_length += word.size();
    line_has_word = true;
  }
  return out + '\n';
}

std::string quoted_value(const std::string& value) {
  return "'" + value + "'";
}

// A limit as the help shows it: "100", "2.5".
std::string number_text(double value) {
  // Default stream formatting gives at most six significant digits and no trailing zeros, so 100
  // prints "100" and 2.5 prints "2.5".
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

// One classified argument; parse keeps one token per argument at the same index, so tokens[i]
// describes arguments[i].
struct OptionParser::Token {
  enum class Kind { kValue, kEndOfOptions, kOption, kUnknownOption };
  Kind kind = Kind::kValue;
  int spec_index = 0;  // for kOption; kHelpSpecIndex for the help option
  // The value attached to the option, either after "=" or, for a short option, directly after its
  // name; when empty, the value must come in the next argument.
  std::optional<std::string> explicit_value;
};

// Every stored value is text; an option that was never given and has no default has no value.
std::optional<std::string> ParsedOptions::text(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

long long ParsedOptions::whole_number(const std::string& name) const {
  // A missing option is read as empty text, which parses to no number, so this throws logic_error
  // instead of returning a value.
  const std::optional<long long> value = parse_whole_number(text(name).value_or(""));
  if (!value) throw std::logic_error("option " + name + " holds no whole number");
  return *value;
}

double ParsedOptions::real_number(const std::string& name) const {
  const std::optional<double> value = parse_real_number(text(name).value_or(""));
  if (!value) throw std::logic_error("option " + name + " holds no real number");
  return *value;
}

OptionParser::OptionParser(std::string program_name, std::string description)
    : program_name_(std::move(program_name)), description_(std::move(description)) {}

void OptionParser::add_option(OptionSpec spec) {
  specs_.push_back(std::move(spec));
}

std::string OptionParser::metavar(const OptionSpec& spec) const {
  // The name without its leading dashes, upper-cased: "--files_list" shows as "FILES_LIST".
  return text::to_upper_ascii(spec.name.substr(spec.name.find_first_not_of('-')));
}

OptionParser::Token OptionParser::classify(const std::string& argument, std::string& error) const {
  using Kind = Token::Kind;
  // Anything that does not start with "-" is a value, including the empty argument.
  if (argument.empty() || argument[0] != '-') return {Kind::kValue};
  if (argument == kEndOfOptions) return {Kind::kEndOfOptions};

  // The help names go first, then each spec with its index, so help takes part in exact and prefix
  // matching like any other option.
  std::vector<std::pair<std::string, int>> names = {{kShortHelpName, kHelpSpecIndex},
                                                    {kLongHelpName, kHelpSpecIndex}};
  for (std::size_t i = 0; i < specs_.size(); ++i)
    names.emplace_back(specs_[i].name, static_cast<int>(i));
  const auto exact = [&](const std::string& name) -> std::optional<int> {
    for (const auto& [candidate, index] : names)
      if (candidate == name) return index;
    return std::nullopt;
  };

  // An exact name is tried before any prefix matching, so a name that is also the start of a
  // longer one, such as "--files" beside "--files_list", still matches itself.
  if (const auto index = exact(argument)) return {Kind::kOption, *index};
  // A lone "-" is a value.
  if (argument.size() == 1) return {Kind::kValue};
  const std::size_t equals = argument.find('=');
  const std::string name_part = argument.substr(0, equals);
  std::optional<std::string> explicit_value;
  if (equals != std::string::npos) explicit_value = argument.substr(equals + 1);
  // With "=", the part before it is matched exactly first: "--files=a.json" takes "a.json" as the
  // value.
  if (explicit_value) {
    if (const auto index = exact(name_part)) return {Kind::kOption, *index, explicit_value};
  }

  const bool long_form = argument.size() > 1 && argument[1] == '-';
  std::vector<std::pair<std::string, Token>> matches;
  // A long form matches every name it starts, so "--he" reaches "--help". A short form either
  // begins with a two-character name and keeps the rest as its value ("-hx" is -h with "x"), or is
  // the start of a name.
  for (const auto& [candidate, index] : names) {
    if (long_form) {
      if (candidate.starts_with(name_part))
        matches.push_back({candidate, {Kind::kOption, index, explicit_value}});
    } else if (candidate == argument.substr(0, 2)) {
      // A short option glued to its value: "-hx".
      matches.push_back({candidate, {Kind::kOption, index, argument.substr(2)}});
    } else if (candidate.starts_with(argument)) {
      matches.push_back({candidate, {Kind::kOption, index}});
    }
  }
  // Two or more candidates make the argument ambiguous, and parsing stops with the list of names
  // it could mean.
  if (matches.size() > 1) {
    std::string candidates;
    for (const auto& match : matches) candidates += (candidates.empty() ? "" : ", ") + match.first;
    error = "ambiguous option: " + argument + " could match " + candidates;
    return {Kind::kUnknownOption};
  }
  if (matches.size() == 1) return matches.front().second;
  // An unmatched argument that reads as a negative number or contains a space is kept as a value,
  // so "-5" can follow an option; anything else starting with "-" is unknown.
  if (looks_like_negative_number(argument)) return {Kind::kValue};
  if (argument.find(' ') != std::string::npos) return {Kind::kValue};
  return {Kind::kUnknownOption};
}

ParseResult OptionParser::parse(const std::vector<std::string>& arguments) const {
  using Kind = Token::Kind;
  ParseResult result;
  // Sets the error on result and returns a copy, so each failure path is a single return
  // statement.
  const auto fail = [&result](std::string error) {
    result.kind = ParseResult::Kind::kError;
    result.error = std::move(error);
    return result;
  };

  // Every argument is classified before any is used, so an ambiguous name anywhere is reported
  // even when the help option comes first.
  std::vector<Token> tokens;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (options_ended) {
      // After "--", every argument is a value, even one that starts with "-".
      tokens.push_back({Kind::kValue});
      continue;
    }
    std::string error;
    tokens.push_back(classify(argument, error));
    if (!error.empty()) return fail(error);
    if (tokens.back().kind == Kind::kEndOfOptions) options_ended = true;
  }

  // Defaults go in first so that given values overwrite them; given records only what the command
  // line named, since a default does not satisfy a required option.
  for (const OptionSpec& spec : specs_)
    if (spec.default_value) result.options.values_[spec.name] = *spec.default_value;

  std::vector<std::string> unrecognised;
  std::vector<bool> given(specs_.size(), false);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Token& token = tokens[i];
    if (token.kind == Kind::kEndOfOptions) continue;
    if (token.kind != Kind::kOption) {
      // Values not taken by an option, and unknown options, are collected and reported together,
      // only after the required check.
      unrecognised.push_back(arguments[i]);
      continue;
    }
    // Help ends parsing at once without checking any values, unless it carries an attached value
    // such as "-hx" or "--help=x".
    if (token.spec_index == kHelpSpecIndex) {
      if (token.explicit_value) {
        return fail("argument -h/--help: ignored explicit argument " +
                    quoted_value(*token.explicit_value));
      }
      result.kind = ParseResult::Kind::kHelpRequested;
      return result;
    }
    const OptionSpec& spec = specs_[static_cast<std::size_t>(token.spec_index)];
    std::string value;
    if (token.explicit_value) {
      value = *token.explicit_value;
    } else {
      std::size_t next = i + 1;
      // One "--" between an option and its value is skipped: in "--opt -- -x" the "-x" became a
      // value after "--", so it is taken.
      if (next < arguments.size() && tokens[next].kind == Kind::kEndOfOptions) ++next;
      // The value must be a plain value token; another option, or the end of the arguments, leaves
      // the option without one.
      if (next >= arguments.size() || tokens[next].kind != Kind::kValue) {
        return fail("argument " + spec.name + ": expected one argument");
      }
      value = arguments[next];
      // The loop's own increment then moves past the consumed value.
      i = next;
    }
    // Whole-number values are only checked here; the text is stored and converted again by
    // whole_number.
    if (spec.kind == OptionKind::kWholeNumber && !parse_whole_number(value)) {
      return fail("argument " + spec.name + ": invalid int value: " + quoted_value(value));
    }
    if (spec.kind == OptionKind::kRealNumber) {
      const std::optional<double> number = parse_real_number(value);
      // Infinity and not-a-number would only ever print as "inf" and "nan" on a page.
      if (!number || !std::isfinite(*number)) {
        return fail("argument " + spec.name + ": invalid float value: " + quoted_value(value));
      }
      // largest is an inclusive upper bound, checked only for real options: with largest 100,
      // "100" passes and "100.5" fails with the bound in the message.
      if (spec.largest && *number > *spec.largest) {
        return fail("argument " + spec.name + ": invalid float value: " + quoted_value(value) +
                    " (at most " + number_text(*spec.largest) + ")");
      }
    }
    // A repeated option overwrites the earlier value, so the last one given is kept.
    result.options.values_[spec.name] = value;
    given[static_cast<std::size_t>(token.spec_index)] = true;
  }

  std::string missing;
  // Missing required options are listed in spec order, separated by commas.
  for (std::size_t i = 0; i < specs_.size(); ++i)
    if (specs_[i].required && !given[i]) missing += (missing.empty() ? "" : ", ") + specs_[i].name;
  if (!missing.empty()) return fail("the following arguments are required: " + missing);

  if (!unrecognised.empty()) {
    std::string list;
    for (const std::string& argument : unrecognised) list += (list.empty() ? "" : " ") + argument;
    return fail("unrecognized arguments: " + list);
  }
  return result;
}

std::string OptionParser::usage() const {
  // Help comes first as "[-h]", then each option in spec order as its name and metavar, in
  // brackets when it is optional.
  std::vector<std::string> parts = {"[" + std::string(kShortHelpName) + "]"};
  for (const OptionSpec& spec : specs_) {
    const std::string invocation = spec.name + " " + metavar(spec);
    parts.push_back(spec.required ? invocation : "[" + invocation + "]");
  }
  const std::string prefix = "usage: " + program_name_ + " ";
  // Continuation lines are indented to the width of "usage: " plus the program name and a space,
  // so entries line up under the first line.
  return wrap(parts, prefix, prefix.size());
}

std::string OptionParser::help() const {
  std::string out = usage() + "\n" + description_ + "\n\noptions:\n";
  const auto add_entry = [&out](const std::string& invocation, const std::string& help) {
    const std::string head = std::string(kEntryIndent, ' ') + invocation;
    std::string first_prefix;
    // A head that leaves at least two blanks before column 24 shares its line with the help text.
    // A longer head, over 22 characters, sits on its own line, and the help starts on the next
    // line at column 24.
    if (head.size() + 2 <= kHelpColumn) {
      first_prefix = head + std::string(kHelpColumn - head.size(), ' ');
    } else {
      out += head + '\n';
      first_prefix = std::string(kHelpColumn, ' ');
    }
    out += wrap(split_words(help), first_prefix, kHelpColumn);
  };
  add_entry(std::string(kShortHelpName) + ", " + kLongHelpName, kHelpHelp);
  for (const OptionSpec& spec : specs_) {
    std::string help = spec.help;
    // The bound, the required mark and the default are appended in that order; text defaults are
    // shown in double quotes and numbers bare.
    if (spec.largest) help += " (at most " + number_text(*spec.largest) + ")";
    if (spec.required) help += " (required)";
    if (spec.default_value) {
      const bool is_text = spec.kind == OptionKind::kText;
      const std::string shown = is_text ? "\"" + *spec.default_value + "\"" : *spec.default_value;
      help += " (default: " + shown + ")";
    }
    add_entry(spec.name + " " + metavar(spec), help);
  }
  return out;
}

std::string OptionParser::error_text(const std::string& error) const {
  // The usage text, then the program name with ": error: " and the message, ending in a line
  // break.
  return usage() + program_name_ + ": error: " + error + "\n";
}

}  // namespace cli
