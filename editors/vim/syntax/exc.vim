" Vim syntax file
" Language: K7300/SYLLABRA pronunciation exception source (.exc)
"
" A rule is a pattern part (letters, one part in brackets), the separator
" (the last "=" of the line) and a pronunciation of two-letter phoneme
" names and single characters. Two letters written together are always
" read as one name, left to right, so "TA" is an error while "T A" is two
" letters. A comment is a whole line that begins with ";".
if exists('b:current_syntax')
  finish
endif

syntax case ignore

syntax match excComment /^;.*$/
" Up to the last "=", or the whole line when there is none.
syntax match excPattern /^\%(;\)\@!.\{-}\ze\%(=[^=]*\)\=$/
      \ contains=excBracket,excUnclosedBracket,excPatternLetter
syntax match excPatternLetter /\a\+/ contained
syntax match excBracket /[()]/ contained
" A "(" that no ")" follows on the line is never closed: the compiler looks
" for its ")" past any "=", to the end of the rule.
syntax match excUnclosedBracket /(\ze[^)]*$/ contained
syntax match excSeparator /=\ze[^=]*$/
syntax match excPronunciation /=\@1<=[^=]*$/
      \ contains=excBadPair,excPhoneme,excLetter,excBadLetter,excDigit,excPunctuation

" Later items win where several match at one place: a pair of letters is a
" phoneme name if the table has it and an error otherwise; a letter with no
" letter after it stands alone, except C, J, Q and X.
syntax match excPunctuation /[^A-Za-z0-9 \t]/ contained
syntax match excDigit /\d/ contained
syntax match excBadPair /\a\a/ contained
syntax match excPhoneme /\%(A[AEHOUWXY]\|CH\|D[HX]\|E[HIRUWY]\|HR\|I[HXY]\|JH\|KX\|LN\|N[XY]\|O[WY]\|PX\|RR\|SH\|T[HX]\|U[HOW]\|WH\|YY\|ZH\)/ contained
syntax match excLetter /\a\a\@!/ contained
syntax match excBadLetter /[CJQX]\a\@!/ contained

highlight default link excComment Comment
highlight default link excPatternLetter Identifier
highlight default link excBracket Delimiter
highlight default link excSeparator Operator
highlight default link excPhoneme Keyword
highlight default link excLetter Character
highlight default link excDigit Number
highlight default link excPunctuation Special
highlight default link excBadPair Error
highlight default link excBadLetter Error
highlight default link excUnclosedBracket Error

let b:current_syntax = 'exc'
