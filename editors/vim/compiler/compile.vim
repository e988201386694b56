" Vim compiler file
" Compiler: compile --check, the checker of K7300/SYLLABRA exception
" sources, or compile --test for a file of expectations (.ext), which it
" holds to the sources its "; sources:" comment names
" Its diagnostics are in the GNU format: file:line:col: error|warning|note:
" message, each followed by the source line, a caret line and, for a certain
" fix, a line with the text to write; those lines are passed over, and so
" is the test's summary. A test's note names the rule in its source.
if exists('current_compiler')
  finish
endif
let current_compiler = 'compile'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

if expand('%:e') =~? '^ext$'
  CompilerSet makeprg=compile\ --test\ %:S
else
  CompilerSet makeprg=compile\ --check\ %:S
endif
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%f:%l:%c:\ %tote:\ %m,
      \%f:%l:\ %trror:\ %m,%f:%l:\ %tarning:\ %m,%f:%l:\ %tote:\ %m,
      \compile:\ %trror:\ %m,%-G%.%#
