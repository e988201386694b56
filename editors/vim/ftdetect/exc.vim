" Pronunciation exception sources of the K7300/SYLLABRA synthesizer, and
" files of expectations (.ext) that hold them to the codes their rules
" must compile to, written as rules too.
" They are read as ISO-8859-1, so that every byte is one character and a
" save writes back exactly the bytes that were read: as UTF-8, a byte above
" 127 that is no valid sequence would change, and a byte order mark would
" be hidden.
augroup syllabra_exc
  autocmd!
  autocmd BufNewFile,BufRead *.[eE][xX][cCtT] setfiletype exc
  autocmd BufReadPre *.[eE][xX][cCtT] let s:exc_fileencodings = &fileencodings
        \ | set fileencodings=latin1
  autocmd BufReadPost *.[eE][xX][cCtT] if exists('s:exc_fileencodings')
        \ | let &fileencodings = s:exc_fileencodings | unlet s:exc_fileencodings | endif
  autocmd BufNewFile *.[eE][xX][cCtT] setlocal fileencoding=latin1
augroup END
