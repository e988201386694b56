#ifndef COMPILE_TESTS_OBJECT_OBJECT_EXAMPLES_H_
#define COMPILE_TESTS_OBJECT_OBJECT_EXAMPLES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "support/expected_output.h"

namespace syllabra {

// Object files and what the lister makes of them, in the tables that the
// lister's tests and those of compile --list both walk.

// The listing header of a file of `rules` rules.
inline std::string ListingHeaderOf(const std::string& name, const std::string& layout, int rules,
                                   bool foreign, const std::string& rebuild) {
  return ListingHeader(name, layout, std::to_string(rules), rebuild, foreign);
}

// An object file that lists with an exact round trip.
struct WorkedObject {
  std::string name;
  std::string bytes;
  std::string listing;  // the header and the rules
};

// The worked example of the object layouts, (A)NODE=AE, in each layout.
inline std::vector<WorkedObject> WorkedObjects() {
  const std::string node = "(A)NODEey;";
  const std::string foreign = "(\xe9)ey;";
  return {
      {"medical.exs", node + Bytes({13, 28, 0}),
       ListingHeaderOf("medical.exs", "plain", 1, false, "medical.exc medical.exs") +
           "(A)NODE=AE\r\n"},
      {"medical.exh", node + Bytes({13}),
       ListingHeaderOf("medical.exh", "chained", 1, false, "medical.exc medical.exh /C") +
           "(A)NODE=AE\r\n"},
      {"medical.exa", Bytes({13, 30, 1, 76, 0}) + node + Bytes({13, 28, 0, 1, 85, 0}),
       ListingHeaderOf("medical.exa", "autoload", 1, false, "medical.exc medical.exa /A") +
           "(A)NODE=AE\r\n"},
      {"MEDICAL.EXA",
       Bytes({13, 30, 1, 49, 56, 71, 0, 1, 76, 0}) + node + "\r" + foreign +
           Bytes({13, 28, 0, 1, 85, 0}),
       ListingHeaderOf("MEDICAL.EXA", "autoload", 2, true, "MEDICAL.exc MEDICAL.EXA /A") +
           "(A)NODE=AE\r\n(\xe9)=AE\r\n"},
      {"dir/medical.EXS", Bytes({13, 30, 1, 76, 0}) + node + Bytes({13, 1, 85, 0}),
       ListingHeaderOf("medical.EXS", "chained and autoload", 1, false, "medical.exc /C /A") +
           "; then press Enter at the object file prompt, which offers medical.EXA\r\n"
           "(A)NODE=AE\r\n"},
      {"two.exs", node + "\r(PH)ONEeFhN;\r" + Bytes({28, 0}),
       ListingHeaderOf("two.exs", "plain", 2, false, "two.exc two.exs") +
           "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n"},
      {"none.exs", Bytes({28, 0}),
       ListingHeaderOf("none.exs", "plain", 0, false, "none.exc none.exs")},
      {"none.exh", "", ListingHeaderOf("none.exh", "chained", 0, false, "none.exc none.exh /C")},
      {"none.exa", Bytes({13, 30, 1, 76, 0, 28, 0, 1, 85, 0}),
       ListingHeaderOf("none.exa", "autoload", 0, false, "none.exc none.exa /A")},
      {"none.x", Bytes({13, 30, 1, 76, 0, 1, 85, 0}),
       ListingHeaderOf("none.x", "chained and autoload", 0, false, "none.exc /C /A") +
           "; then press Enter at the object file prompt, which offers none.EXA\r\n"},
      // Names the command line cannot pass give way to a plain one; the
      // source never takes the object's own name.
      {"my table.exs", node + Bytes({13, 28, 0}),
       ListingHeaderOf("my table.exs", "plain", 1, false, "table.exc table.exs") +
           "(A)NODE=AE\r\n"},
      {"rules", node + Bytes({13, 28, 0}),
       ListingHeaderOf("rules", "plain", 1, false, "rules.exc rules") + "(A)NODE=AE\r\n"},
  };
}

// A place where an object file is not what compile writes.
struct ExpectedProblem {
  std::size_t offset;
  std::string text;
};

// An object file, named t.exs, that is damaged in one place.
struct DamagedObject {
  std::string what;
  std::string bytes;
  std::string body;  // the listing after its header
  ExpectedProblem problem;
};

inline std::vector<DamagedObject> DamagedObjects() {
  return {
      {"bad code",
       "(A)NODEey;\r(A)Bef;\r" + Bytes({28, 0}),
       "(A)NODE=AE\r\n; offset 11, 7 bytes not listed: byte 102 ('f') is no phoneme code\r\n"
       ";   28 41 29 42 65 66 3B\r\n",
       {16, "byte 102 ('f') is no phoneme code"}},
      {"no terminator",
       "(A)Bey\r",
       "; offset 0, 6 bytes not listed: record without the \";\" terminator\r\n"
       ";   28 41 29 42 65 79\r\n",
       {5, "record without the \";\" terminator"}},
      {"cut off",
       "(A)NODEey;\r(A)NO",
       "(A)NODE=AE\r\n; offset 11, 5 bytes not listed: record runs to the end of the file "
       "without its CR\r\n;   28 41 29 4E 4F\r\n",
       {16, "record runs to the end of the file without its CR"}},
      {"after the end mark",
       "(A)NODEey;\r" + Bytes({28, 0}) + "xyz",
       "(A)NODE=AE\r\n; offset 13, 3 bytes not listed: bytes after the end mark\r\n"
       ";   78 79 7A\r\n",
       {13, "bytes after the end mark"}},
      {"an 18G record without foreign characters",
       Bytes({13, 30, 1, 49, 56, 71, 0, 1, 76, 0}) + "(A)NODEey;\r" + Bytes({28, 0, 1, 85, 0}),
       "(A)NODE=AE\r\n",
       {2,
        "the \"18G\" record stands, but no rule holds a byte above 127 before its "
        "pronunciation"}},
      {"foreign characters without the 18G record",
       Bytes({13, 30, 1, 76, 0}) + "(\xe9)ey;\r" + Bytes({28, 0, 1, 85, 0}),
       "(\xe9)=AE\r\n",
       {5,
        "the rule holds a byte above 127 before its pronunciation, but the file lacks the "
        "\"18G\" record"}},
  };
}

// Sources given by mistake, told by their content.
inline std::vector<std::string> SourceTexts() {
  using std::string_literals::operator""s;  // for the zero bytes
  return {
      "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n",
      "(A)NODE=AE\n; a comment\n",
      "(A)NODE=AE\r(PH)ONE=F OW N\r",
      "(A)NODE=AE",
      "; only a comment\r\n\r\n",
      "(A)NODE=AE\r\n\x1a\x1a",
      "(A)NODE=AE\r\n\x1a\0\0 what follows a Ctrl-Z is never read"s,
      "\t(A)N\xe9=AE\r\n",
      "(A)NODE=AE\r\nnot a rule\r\n",
  };
}

// Object files, though they hold no framing or no rule.
inline std::vector<std::string> ObjectTexts() {
  return {
      "(A)NODEey;\r",              // chained: rules and nothing else
      "(A)NODE=AE\r(A)NODEey;\r",  // a damaged one
      "",                          // an empty chained table
      Bytes({28, 0}),              // an empty plain one
      "(A)NODE=AE\r\n" + Bytes({28, 0}),
      "(A)Bey\r",  // a record that lost its terminator
      "notes, neither rules nor comments\r\n",
  };
}

}  // namespace syllabra

#endif  // COMPILE_TESTS_OBJECT_OBJECT_EXAMPLES_H_
