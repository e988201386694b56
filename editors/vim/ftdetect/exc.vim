" Pronunciation exception sources of the K7300/SYLLABRA synthesizer.
" They are read as ISO-8859-1, so that every byte is one character and a
" save writes back exactly the bytes that were read: as UTF-8, a byte above
" 127 that is no valid sequence would change, and a byte order mark would
" be hidden.
augroup syllabra_exc
  autocmd!
  autocmd BufNewFile,BufRead *.[eE][xX][cC] setfiletype exc
  autocmd BufReadPre *.[eE][xX][cC] let s:exc_fileencodings = &fileencodings
        \ | set fileencodings=latin1
  autocmd BufReadPost *.[eE][xX][cC] if exists('s:exc_fileencodings')
        \ | let &fileencodings = s:exc_fileencodings | unlet s:exc_fileencodings | endif
  autocmd BufNewFile *.[eE][xX][cC] setlocal fileencoding=latin1
augroup END
