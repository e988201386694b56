#ifndef COMPILE_TESTS_COMPILER_WORKED_RULES_H_
#define COMPILE_TESTS_COMPILER_WORKED_RULES_H_

#include <string_view>

namespace syllabra {

// A worked example of the rule syntax, from both sides: a rule as a user
// may have written it, what it compiles to, and the lines the lister writes
// back for the compiled rule, readable and shortest.
struct WorkedRule {
  std::string_view given;
  std::string_view compiled;
  // Empty where the compiled text is no record to list.
  std::string_view readable;
  std::string_view shortest;
  // A byte above 127 stands before the first "=" after the ")", where it
  // turns on foreign characters.
  bool foreign = false;
};

// The table that the compiler's and the lister's tests both walk.
inline constexpr WorkedRule kWorkedRules[] = {
    {"(A)NODE=AE", "(A)NODEey;", "(A)NODE=AE", "(A)NODE=AE"},
    {"(A)B=AE", "(A)Bey;", "(A)B=AE", "(A)B=AE"},
    {"(a)node=ae", "(A)NODEey;", "(A)NODE=AE", "(A)NODE=AE"},
    {"(PH)ONE=F OW N", "(PH)ONEeFhN;", "(PH)ONE=F OW N", "(PH)ONE=F OWN"},
    {"(A)B=EH1 L OW", "(A)Beq1Lh;", "(A)B=EH 1 L OW", "(A)B=EH1L OW"},
    {"(A)B=SH", "(A)Bed;", "(A)B=SH", "(A)B=SH"},
    {"(A)B=S H", "(A)BeSH;", "(A)B=S H", "(A)B=S H"},
    {"(A)B=C=AE", "(A)B=Cey;", "(A)B=C=AE", "(A)B=C=AE"},
    {"X=(A)=AE", "X=(A)ey;", "X=(A)=AE", "X=(A)=AE"},
    {"(=A=)B==AE", "(=A=)B=ey;", "(=A=)B==AE", "(=A=)B==AE"},
    {"(A)B=", "(A)Be;", "(A)B=", "(A)B="},
    {"()=", "()e;", "()=", "()="},
    {"C", "C;", "C", "C"},
    {"c", "C;", "C", "C"},
    // An empty line compiles to nothing.
    {"", "", "", ""},
    // Runs of blanks between and after the phoneme names.
    {"(A)B=AA  AE", "(A)Bez y;", "(A)B=AA  AE", "(A)B=AA  AE"},
    {"(A)B=AA   AE", "(A)Bez y;", "(A)B=AA  AE", "(A)B=AA  AE"},
    {"(A)B=AA    AE", "(A)Bez  y;", "(A)B=AA    AE", "(A)B=AA    AE"},
    {"(A)B=AE ", "(A)Bey ;", "(A)B=AE  ", "(A)B=AE "},
    {"(A)B=AE  ", "(A)Bey ;", "(A)B=AE  ", "(A)B=AE "},
    {"(A)B=AE   ", "(A)Bey  ;", "(A)B=AE    ", "(A)B=AE   "},
    {"(A)B=AE    ", "(A)Bey  ;", "(A)B=AE    ", "(A)B=AE   "},
    {"(A)B= AE", "(A)Bey;", "(A)B=AE", "(A)B=AE"},
    {"(A)B=  AE", "(A)Be y;", "(A)B=  AE", "(A)B=  AE"},
    {"(A)B =AE", "(A)B ey;", "(A)B =AE", "(A)B =AE"},
    {"(A)B=  ", "(A)Be ;", "(A)B=  ", "(A)B= "},
    {"(A)B=CH JH", "(A)Besk;", "(A)B=CH JH", "(A)B=CHJH"},
    {"(A)B=AX DX IX KX NX PX TX", "(A)Beu<{>j`_;", "(A)B=AX DX IX KX NX PX TX", "(A)B=AX<{>NX`_"},
    // Punctuation codes are names when readable, themselves when short.
    {"(A)B=()1,.!", "(A)Be()1,.!;", "(A)B=( ) 1 , . RR", "(A)B=()1,.!"},
    {"(A)B=RR WH LN", "(A)Be!#?;", "(A)B=RR WH LN", "(A)B=!#?"},
    {"(A)B=!#?", "(A)Be!#?;", "(A)B=RR WH LN", "(A)B=!#?"},
    // Single letters never fuse; digits, tabs, brackets pass through.
    {"(A)B=A\tB", "(A)BeA\tB;", "(A)B=A \t B", "(A)B=A\tB"},
    {"(A)B=a e", "(A)BeAE;", "(A)B=A E", "(A)B=A E"},
    {"(A)B=A B AA B", "(A)BeABzB;", "(A)B=A B AA B", "(A)B=A B AAB"},
    {"(A)B=T1A\t(.)", "(A)BeT1A\t(.);", "(A)B=T 1 A \t ( . )", "(A)B=T1A\t(.)"},
    {"(A)B=\xe9", "(A)Be\xe9;", "(A)B=\xe9", "(A)B=\xe9"},
    {"  (A)B=AE", "  (A)Bey;", "  (A)B=AE", "  (A)B=AE"},
    {"(A)B=\tAE", "(A)Be\ty;", "(A)B=\t AE", "(A)B=\tAE"},
    {"(A)B=(1)!", "(A)Be(1)!;", "(A)B=( 1 ) RR", "(A)B=(1)!"},
    {"(A)B=AA,AE", "(A)Bez,y;", "(A)B=AA , AE", "(A)B=AA,AE"},
    {"(A)B=1/2-3", "(A)Be1/2-3;", "(A)B=1 / 2 - 3", "(A)B=1/2-3"},
    {"(A)B=AE /H", "(A)Bey/H;", "(A)B=AE / H", "(A)B=AE/H"},
    {"(A)B=F OW N S T", "(A)BeFhNST;", "(A)B=F OW N S T", "(A)B=F OWN S T"},
    // Bytes above 127, before and after the separator.
    {"(\xe9)=AE", "(\xe9)ey;", "(\xe9)=AE", "(\xe9)=AE", true},
    {"(\xe9)B=AE", "(\xe9)Bey;", "(\xe9)B=AE", "(\xe9)B=AE", true},
    {"\xe9(A)=AE", "\xe9(A)ey;", "\xe9(A)=AE", "\xe9(A)=AE", true},
    {"(A)\xe9=AE",
     "(A)\xe9"
     "ey;",
     "(A)\xe9=AE", "(A)\xe9=AE", true},
    {"(A)\xe9=X=AE", "(A)\xe9=Xey;", "(A)\xe9=X=AE", "(A)\xe9=X=AE", true},
    {"(A)B=\xe9=AE",
     "(A)B=\xe9"
     "ey;",
     "(A)B=\xe9=AE", "(A)B=\xe9=AE"},
    {"(A)=AE\xe9", "(A)ey\xe9;", "(A)=AE \xe9", "(A)=AE\xe9"},
    {"(A)=1\xe9", "(A)e1\xe9;", "(A)=1 \xe9", "(A)=1\xe9"},
    {"(A)=\xe9=AE",
     "(A)=\xe9"
     "ey;",
     "(A)=\xe9=AE", "(A)=\xe9=AE"},
    // Bytes above 127, a ";" and a tab in the pattern, upper-cased.
    {"\t(\xe9;)x=\xe9", "\t(\xe9;)Xe\xe9;", "\t(\xe9;)X=\xe9", "\t(\xe9;)X=\xe9", true},
    // A blank that begins the pattern; an "e" inside the pattern part
    // before the separator is upper-cased.
    {" (e)=ee=AX", " (E)=EEeu;", " (E)=EE=AX", " (E)=EE=AX"},
};

}  // namespace syllabra

#endif  // COMPILE_TESTS_COMPILER_WORKED_RULES_H_
