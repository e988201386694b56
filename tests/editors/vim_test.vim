" The Vim package inside Vim or Neovim: file type, highlighting by the table
" of sample_classes.txt, every byte kept on save, CR LF for a new file, and
" :compiler compile with :make filling the quickfix list as
" errors_expected.txt says, and for a file of expectations as
" held_expected.txt says. $EXC_TESTS is this folder; $EXC_INSTALLED set
" means the editor was started as a user starts it, with the package where
" the system installed it, else $EXC_RTP is the package to test alone.
" Vim and Neovim open the same sources at the same time.
set noswapfile
let s:failures = []
function s:Fail(message) abort
  call add(s:failures, a:message)
endfunction

function s:Rows(name) abort
  return map(filter(readfile($EXC_TESTS . '/' . a:name), 'v:val !~ "^#"'),
        \ 'split(v:val, " ")')
endfunction

if empty($EXC_INSTALLED)
  " The editor's own detection claims no such file, so the package's
  " "setfiletype" is the one that counts.
  let &runtimepath = $VIMRUNTIME
  filetype on
  for s:name in ['stock.exc', 'STOCK.EXC', 'stock.ext', 'STOCK.EXT']
    execute 'edit' fnameescape(tempname() . s:name)
    if &filetype !=# '' | call s:Fail(s:name . ': the editor itself says "' . &filetype . '"') | endif
    bwipeout!
  endfor
  filetype off
  let &runtimepath = $EXC_RTP . ',' . $VIMRUNTIME
  filetype plugin on
  syntax on
endif
let s:work = tempname()
call mkdir(s:work)

" Highlighting.
let s:groups = {'comment': ['excComment'], 'pattern': ['excPatternLetter'],
      \ 'bracket': ['excBracket'], 'separator': ['excSeparator'],
      \ 'phoneme': ['excPhoneme'], 'letter': ['excLetter'], 'digit': ['excDigit'],
      \ 'punctuation': ['excPunctuation'], 'error': ['excBadPair', 'excBadLetter'],
      \ 'unclosed': ['excUnclosedBracket']}
execute 'edit' fnameescape($EXC_TESTS . '/sample.exc')
if &filetype !=# 'exc' | call s:Fail('sample.exc: filetype is "' . &filetype . '"') | endif
if &fileencoding !=# 'latin1' | call s:Fail('sample.exc: fileencoding is "' . &fileencoding . '"') | endif
for [s:line, s:col, s:class] in s:Rows('sample_classes.txt')
  let s:id = synID(s:line, s:col, 1)
  let s:name = synIDattr(s:id, 'name')
  if index(s:groups[s:class], s:name) < 0
    call s:Fail(printf('sample.exc:%d:%d: %s expected, got "%s"', s:line, s:col, s:class, s:name))
  elseif s:class =~# '^\%(error\|unclosed\)$' && synIDattr(synIDtrans(s:id), 'name') !=# 'Error'
    call s:Fail(printf('sample.exc:%d:%d: not shown as Error', s:line, s:col))
  endif
endfor
bwipeout!

" Every byte kept: a file that is partly valid UTF-8 (a byte order mark,
" C3 A9) and partly not, with CR LF line ends, saved unchanged, under an
" upper-case extension.
let s:bytes = 0zEFBBBF3B20C3A90D0A28C3A9293D4120E90D0A3B80FF9F0D0A
let s:file = s:work . '/LATIN.EXC'
call writefile(s:bytes, s:file, 'b')
execute 'edit' fnameescape(s:file)
if &filetype !=# 'exc' | call s:Fail('LATIN.EXC: filetype is "' . &filetype . '"') | endif
if getline(2) !=# "(\u00c3\u00a9)=A \u00e9"
  call s:Fail('LATIN.EXC: line 2 is not read byte for byte: ' . getline(2))
endif
call setline(3, getline(3))
write
if readfile(s:file, 'B') != s:bytes | call s:Fail('LATIN.EXC: the bytes changed on save') | endif
" The command of docs/editors.md takes the byte order mark away, and it alone.
silent 1s/^\%xef\%xbb\%xbf//
write
if readfile(s:file, 'B') != s:bytes[3:]
  call s:Fail('LATIN.EXC: the command of docs/editors.md does not remove the byte order mark alone')
endif
bwipeout!

" A new file.
execute 'edit' fnameescape(s:work . '/new.exc')
call setline(1, "(A)B=\u00e9")
write
if readfile(s:work . '/new.exc', 'B') != 0z284129423DE90D0A
  call s:Fail('new.exc: not written as ISO-8859-1 with CR LF')
endif
bwipeout!

" :make, with compile on PATH.
execute 'edit' fnameescape($EXC_TESTS . '/errors.exc')
compiler compile
let &shellpipe = '>%s 2>&1'
silent make
let s:found = map(filter(getqflist(), 'v:val.valid'),
      \ '[v:val.lnum, v:val.col, v:val.type, v:val.text, bufname(v:val.bufnr)]')
let s:expected = s:Rows('errors_expected.txt')
if len(s:found) != len(s:expected)
  call s:Fail(printf(':make: %d entries, %d expected: %s', len(s:found), len(s:expected), string(s:found)))
endif
for s:i in range(min([len(s:found), len(s:expected)]))
  let [s:lnum, s:col, s:type, s:text, s:buffer] = s:found[s:i]
  let s:want = s:expected[s:i]
  if s:lnum != s:want[0] || s:col != s:want[1] || s:type !=# s:want[2]
        \ || stridx(s:text, join(s:want[3:], ' ')) != 0 || s:buffer !~# 'errors\.exc$'
    call s:Fail(printf(':make entry %d: %s, expected %s', s:i + 1, string(s:found[s:i]), string(s:want)))
  endif
endfor

" :make in a file of expectations runs the test; a note names the rule in
" its source.
execute 'edit' fnameescape($EXC_TESTS . '/held.ext')
if &filetype !=# 'exc' | call s:Fail('held.ext: filetype is "' . &filetype . '"') | endif
compiler compile
silent make
let s:found = map(filter(getqflist(), 'v:val.valid'),
      \ '[fnamemodify(bufname(v:val.bufnr), ":t"), v:val.lnum, v:val.col, v:val.type, v:val.text]')
let s:expected = s:Rows('held_expected.txt')
if len(s:found) != len(s:expected)
  call s:Fail(printf(':make held.ext: %d entries, %d expected: %s', len(s:found), len(s:expected), string(s:found)))
endif
for s:i in range(min([len(s:found), len(s:expected)]))
  let [s:file, s:lnum, s:col, s:type, s:text] = s:found[s:i]
  let s:want = s:expected[s:i]
  if s:file !=# s:want[0] || s:lnum != s:want[1] || s:col != s:want[2] || s:type !=# s:want[3]
        \ || stridx(s:text, join(s:want[4:], ' ')) != 0
    call s:Fail(printf(':make held.ext entry %d: %s, expected %s', s:i + 1, string(s:found[s:i]), string(s:want)))
  endif
endfor

call delete(s:work, 'rf')
if empty(s:failures)
  qall!
endif
call writefile(s:failures, '/dev/stderr')
cquit!
