#pragma once
// A parser for long options with one value each. Its conventions are the ones the desktop
// front-end was built against: "--name value" or "--name=value"; the last of repeated options
// wins; an unambiguous prefix of a name is accepted and an ambiguous one is an error; a value may
// not look like an option ("--output_path --files" lacks its value) unless it is a negative
// number or holds a blank; "--" makes every later argument a value; "-h" / "--help" asks for the
// help text. Errors are reported, never thrown, so the caller decides how the process ends.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class OptionKind { kText, kWholeNumber, kRealNumber };

struct OptionSpec {
  std::string name;  // with its dashes: "--action"
  std::string help;
  OptionKind kind = OptionKind::kText;
  bool required = false;
  std::optional<std::string> default_value;  // in text form, read like a given value
  // For real numbers: the largest value taken. Infinity and not-a-number are never taken.
  std::optional<double> largest;
};

class ParsedOptions {
 public:
  // The value given last, else the default, else no value.
  std::optional<std::string> text(const std::string& name) const;
  // For number options, which always have a default; the parser has checked the text already.
  long long whole_number(const std::string& name) const;
  double real_number(const std::string& name) const;

 private:
  friend class OptionParser;
  std::map<std::string, std::string> values_;
};

struct ParseResult {
  enum class Kind { kOptions, kHelpRequested, kError };
  Kind kind = Kind::kOptions;
  ParsedOptions options;  // for kOptions
  std::string error;      // for kError: what was wrong, without the program name
};

class OptionParser {
 public:
  OptionParser(std::string program_name, std::string description);

  void add_option(OptionSpec spec);

  // arguments excludes the program name.
  ParseResult parse(const std::vector<std::string>& arguments) const;

  // "usage: {program} [-h] --action ACTION [--files FILES] ...", wrapped, with its line end.
  std::string usage() const;
  // The usage, the description and one entry per option with its help text and default.
  std::string help() const;
  // What goes to standard error for a parse error: the usage, then "{program}: error: {error}".
  std::string error_text(const std::string& error) const;

 private:
  struct Token;
  Token classify(const std::string& argument, std::string& error) const;
  std::string metavar(const OptionSpec& spec) const;

  std::string program_name_;
  std::string description_;
  std::vector<OptionSpec> specs_;
};

}  // namespace cli
