" Pronunciation exception sources: comments are whole lines beginning with
" ";", and a new file gets CR LF line ends, as the synthesizer's tools
" write them. `:compiler compile` then `:make` checks the source.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=;%s comments=:;
if !filereadable(expand('%:p'))
  setlocal fileformat=dos
endif

let b:undo_ftplugin = 'setlocal commentstring< comments< fileformat<'
