;;; exc-mode.el --- Major mode for K7300/SYLLABRA pronunciation exception sources -*- lexical-binding: t -*-

;; Copyright (C) 2026 The K7300/SYLLABRA Exception Compiler Authors.

;; Author: The K7300/SYLLABRA Exception Compiler Authors
;; Version: 1.3
;; Package-Requires: ((emacs "26.1"))
;; Keywords: languages

;;; Commentary:

;; A rule of an exception source (.exc) is a pattern part with one part in
;; brackets, the separator (the last "=" of the line) and a pronunciation of
;; two-letter phoneme names and single characters, as in (PH)ONE=F OW N.
;; Two letters written together are always one name, read left to right, so
;; "TA" is an error and "T A" two letters.  A comment is a whole line that
;; begins with ";".
;;
;; This mode highlights these classes, marks pairs that are no phoneme name
;; and letters that cannot stand alone, checks the buffer with Flymake
;; through `compile --check -', and tells Eglot to start `compile --lsp'.
;; A file of expectations (.ext), each written as a rule that says which
;; codes the sources' rule for its pattern must compile to, is edited in
;; the same mode and checked by `compile --test' against the sources its
;; "; sources:" comment names.
;; Sources are read and written as ISO-8859-1, so that every byte is one
;; character and saving writes back exactly the bytes that were read.

;;; Code:

(require 'flymake)

(defgroup exc nil
  "K7300/SYLLABRA pronunciation exception sources."
  :group 'languages
  :prefix "exc-")

(defcustom exc-compile-program "compile"
  "The exception compiler, for Flymake and the language server."
  :type 'string)

(defface exc-pattern-face '((t :inherit font-lock-variable-name-face))
  "Face of the letters of a rule's pattern part.")
(defface exc-bracket-face '((t :inherit font-lock-type-face))
  "Face of the brackets of a rule's pattern part.")
(defface exc-separator-face '((t :inherit font-lock-builtin-face))
  "Face of the separator, the last \"=\" of a rule.")
(defface exc-phoneme-face '((t :inherit font-lock-keyword-face))
  "Face of a phoneme name.")
(defface exc-letter-face '((t :inherit font-lock-constant-face))
  "Face of a single letter of a pronunciation.")
(defface exc-digit-face '((t :inherit font-lock-constant-face))
  "Face of a digit of a pronunciation.")
(defface exc-punctuation-face '((t :inherit font-lock-string-face))
  "Face of punctuation and other characters of a pronunciation.")
(defface exc-error-face '((t :inherit error))
  "Face of a pair that is no phoneme name, or a letter that cannot stand alone.")

(defconst exc-phoneme-names
  '("AA" "AE" "AH" "AO" "AW" "AX" "AY" "CH" "DH" "DX" "EH" "EI" "ER" "EY"
    "IH" "IX" "IY" "JH" "KX" "NX" "NY" "OW" "OY" "PX" "SH" "TH" "TX" "UH"
    "UW" "WH" "YY" "ZH" "AU" "EU" "UO" "EW" "HR" "RR" "LN")
  "The phoneme names of the synthesizer; the 40th is two blanks.")

(defconst exc--faces
  [nil font-lock-comment-face exc-pattern-face exc-bracket-face
       exc-separator-face exc-phoneme-face exc-error-face exc-letter-face
       exc-digit-face exc-punctuation-face]
  "The face of each class that `exc--line-tokens' gives, by its number.")

(defun exc--letter-p (char)
  "Whether CHAR is a letter that a rule upper-cases or takes as a capital."
  (and char (or (<= ?A char ?Z) (<= ?a char ?z))))

(defun exc--line-tokens (bol eol)
  "The tokens of the line from BOL to EOL, as a list of (CLASS BEG END).
CLASS indexes `exc--faces'."
  (cond
   ((= bol eol) nil)
   ((eq (char-after bol) ?\;) (list (list 1 bol eol)))
   (t
    (let* ((separator (save-excursion (goto-char eol) (search-backward "=" bol t)))
           (pattern-end (or separator eol))
           (tokens nil)
           (i bol))
      (while (< i pattern-end)
        (let ((char (char-after i)))
          (cond
           ((exc--letter-p char)
            (let ((start i))
              (while (and (< i pattern-end) (exc--letter-p (char-after i)))
                (setq i (1+ i)))
              (push (list 2 start i) tokens)))
           ;; A "(" that no ")" follows on the line is never closed: the
           ;; compiler looks for its ")" past any "=".
           ((eq char ?\()
            (push (list (if (save-excursion (goto-char i) (search-forward ")" eol t)) 3 6)
                        i (1+ i))
                  tokens)
            (setq i (1+ i)))
           ((eq char ?\)) (push (list 3 i (1+ i)) tokens) (setq i (1+ i)))
           (t (setq i (1+ i))))))
      (when separator
        (push (list 4 separator (1+ separator)) tokens)
        (setq i (1+ separator))
        (while (< i eol)
          (let ((char (char-after i)))
            (cond
             ((and (exc--letter-p char) (< (1+ i) eol) (exc--letter-p (char-after (1+ i))))
              (push (list (if (member (upcase (buffer-substring-no-properties i (+ i 2)))
                                      exc-phoneme-names)
                              5 6)
                          i (+ i 2))
                    tokens)
              (setq i (+ i 2)))
             ((exc--letter-p char)
              (push (list (if (memq (upcase char) '(?C ?J ?Q ?X)) 6 7) i (1+ i)) tokens)
              (setq i (1+ i)))
             ((<= ?0 char ?9) (push (list 8 i (1+ i)) tokens) (setq i (1+ i)))
             ((memq char '(?\s ?\t)) (setq i (1+ i)))
             (t (push (list 9 i (1+ i)) tokens) (setq i (1+ i)))))))
      (nreverse tokens)))))

(defun exc--fontify (limit)
  "Give every token of the lines from point to LIMIT its face.
A font-lock matcher that puts the faces itself, one line at a time, and
matches nothing: a line's tokens depend on where its separator is."
  (while (< (point) limit)
    (dolist (token (exc--line-tokens (line-beginning-position) (line-end-position)))
      (put-text-property (nth 1 token) (nth 2 token) 'face (aref exc--faces (car token))))
    (unless (zerop (forward-line 1))
      (goto-char limit)))
  nil)

(defconst exc-font-lock-keywords '((exc--fontify))
  "Highlighting of `exc-mode': every class by its token.")

(defvar exc-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?\" "." table)
    (modify-syntax-entry ?\; "." table)
    (modify-syntax-entry ?\' "." table)
    table)
  "Syntax table of `exc-mode': no strings; comments are found by lines.")

;;;###autoload
(define-derived-mode exc-mode prog-mode "EXC"
  "Major mode for K7300/SYLLABRA pronunciation exception sources.
\\[compile] with `compile --check FILE' lists every problem of a source;
`flymake-mode' shows them as you type."
  (setq-local comment-start ";")
  (setq-local comment-start-skip "^;+[ \t]*")
  (setq-local comment-end "")
  (setq-local comment-use-syntax nil)
  (setq-local font-lock-defaults '(exc-font-lock-keywords t))
  (setq-local compile-command
              (concat exc-compile-program (if (exc--expectations-p) " --test " " --check ")
                      (shell-quote-argument (or buffer-file-name ""))))
  ;; A new source gets CR LF line ends, as the synthesizer's tools write them.
  (when (and buffer-file-name (not (file-exists-p buffer-file-name)))
    (setq buffer-file-coding-system 'iso-latin-1-dos))
  (add-hook 'flymake-diagnostic-functions #'exc-flymake nil t))

;;; Flymake

(defun exc--expectations-p ()
  "Whether the buffer visits a file of expectations, checked by `compile --test'."
  (and buffer-file-name (string-match-p "\\.[eE][xX][tT]\\'" buffer-file-name)))

(defvar-local exc--flymake-process nil
  "The check that runs for this buffer, if any.")

(defconst exc--diagnostic-regexp
  "^\\(.*?\\):\\([0-9]+\\):\\(?:\\([0-9]+\\):\\)? \\(error\\|warning\\|note\\): \\(.*\\)$"
  "A diagnostic line of `compile --check'.")

(defun exc--diagnostic-region (source line column)
  "The region of SOURCE that a diagnostic at LINE and COLUMN marks.
A column just past the end of the line, where a missing part would
stand, marks the line's last character."
  (with-current-buffer source
    (save-excursion
      (goto-char (point-min))
      (forward-line (1- line))
      (let ((eol (line-end-position)))
        (if (and column (> (+ (point) column -1) (max (point) (1- eol))))
            (cons (max (point) (1- eol)) (max eol (1+ (point))))
          (flymake-diag-region source line column))))))

(defun exc--flymake-diagnostics (source file)
  "The diagnostics for buffer SOURCE in the current buffer's check output.
With FILE, only those of that file: a test's notes at the rules of its
sources are passed over."
  (let (diagnostics)
    (goto-char (point-min))
    (while (re-search-forward exc--diagnostic-regexp nil t)
      (let* ((named (match-string 1))
             (line (string-to-number (match-string 2)))
             (column (and (match-string 3) (string-to-number (match-string 3))))
             (type (pcase (match-string 4)
                     ("error" :error) ("warning" :warning) (_ :note)))
             (message (match-string 5))
             (region (exc--diagnostic-region source line column)))
        (when (and region (or (null file) (equal named file)))
          (push (flymake-make-diagnostic source (car region) (cdr region) type message)
                diagnostics))))
    (nreverse diagnostics)))

(defun exc--coding-system ()
  "ISO-8859-1 with the line ends of the buffer's file."
  (let ((eol (coding-system-eol-type buffer-file-coding-system)))
    (coding-system-change-eol-conversion 'iso-latin-1 (if (integerp eol) eol 0))))

;;;###autoload
(defun exc-flymake (report-fn &rest _args)
  "Flymake backend: the buffer's text checked by `compile --check -'.
A file of expectations is tested by `compile --test', named as the buffer's
file so that its sources are found beside it.  REPORT-FN is Flymake's
callback."
  (unless (executable-find exc-compile-program)
    (error "Cannot find the exception compiler `%s'" exc-compile-program))
  (when (process-live-p exc--flymake-process)
    (kill-process exc--flymake-process))
  (let* ((source (current-buffer))
         (coding (exc--coding-system))
         (file (and (exc--expectations-p) buffer-file-name))
         (command (if (exc--expectations-p)
                      (list exc-compile-program "--test" "--stdin-filename" file "-")
                    (list exc-compile-program "--check" "-"))))
    (save-restriction
      (widen)
      (setq exc--flymake-process
            (make-process
             :name "exc-flymake"
             :noquery t
             :connection-type 'pipe
             :coding (cons 'iso-latin-1-unix coding)
             :buffer (generate-new-buffer " *exc-flymake*")
             :command command
             :sentinel
             (lambda (process _event)
               (when (memq (process-status process) '(exit signal))
                 (unwind-protect
                     (if (with-current-buffer source (eq process exc--flymake-process))
                         (with-current-buffer (process-buffer process)
                           (goto-char (point-min))
                           (if (search-forward "cannot open source file '-" nil t)
                               (funcall report-fn nil :panic :explanation
                                        (format "%s cannot check standard input"
                                                exc-compile-program))
                             (funcall report-fn (exc--flymake-diagnostics source file))))
                       (flymake-log :debug "obsolete check %s canceled" process))
                   (kill-buffer (process-buffer process)))))))
      (process-send-region exc--flymake-process (point-min) (point-max))
      (process-send-eof exc--flymake-process))))

;;; Eglot

(defun exc--eglot-contact (&optional _interactive)
  "How Eglot starts the language server: `compile --lsp'."
  (list exc-compile-program "--lsp"))

(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  (add-to-list 'eglot-server-programs '(exc-mode . exc--eglot-contact)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.[eE][xX][cCtT]\\'" . exc-mode))
;;;###autoload
(add-to-list 'auto-coding-alist '("\\.[eE][xX][cCtT]\\'" . iso-latin-1))

(provide 'exc-mode)
;;; exc-mode.el ends here
