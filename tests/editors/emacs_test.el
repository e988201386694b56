;;; emacs_test.el --- exc-mode inside Emacs -*- lexical-binding: t -*-

;; Faces by the table of sample_classes.txt, every byte kept on save, CR LF
;; for a new file, byte compilation without warnings, Flymake's and Eglot's
;; diagnostics where errors_expected.txt puts them. $EXC_TESTS is this
;; folder; $EXC_INSTALLED set means the mode comes from the system's start
;; files, else from $EXC_EMACS.

;;; Code:

(require 'ert)
(require 'cl-lib)
(require 'subr-x)

(defvar exc-compile-program)  ; bound around the checks, before the mode may be loaded
(defconst exc-test-dir (file-name-as-directory (getenv "EXC_TESTS")))
(defconst exc-test-installed (not (member (getenv "EXC_INSTALLED") '(nil ""))))
(defconst exc-test-lisp (getenv "EXC_EMACS"))
(unless exc-test-installed
  (add-to-list 'load-path exc-test-lisp)
  (require 'exc-mode))

(defun exc-test-rows (name)
  "The rows of table NAME of this folder, each a list of words."
  (with-temp-buffer
    (insert-file-contents (expand-file-name name exc-test-dir))
    (cl-loop for line in (split-string (buffer-string) "\n" t)
             unless (string-prefix-p "#" line)
             collect (split-string line " "))))

(defun exc-test-position (line column)
  "The position of byte COLUMN (from 1) of LINE in the current buffer."
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- line))
    (+ (point) column -1)))

(defmacro exc-test-with-file (file &rest body)
  "Visit FILE, run BODY there, then kill its buffer."
  (declare (indent 1))
  `(let ((buffer (find-file-noselect ,file)))
     (unwind-protect (with-current-buffer buffer ,@body)
       (with-current-buffer buffer (set-buffer-modified-p nil))
       (kill-buffer buffer))))

(defun exc-test-file-bytes (file)
  "The bytes of FILE, as a unibyte string."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally file)
    (buffer-string)))

(ert-deftest exc-mode-faces ()
  (exc-test-with-file (expand-file-name "sample.exc" exc-test-dir)
    (should (eq major-mode 'exc-mode))
    (should (eq buffer-file-coding-system 'iso-latin-1-dos))
    (font-lock-mode 1)
    (font-lock-ensure)
    (let ((faces '(("comment" . font-lock-comment-face) ("pattern" . exc-pattern-face)
                   ("bracket" . exc-bracket-face) ("separator" . exc-separator-face)
                   ("phoneme" . exc-phoneme-face) ("letter" . exc-letter-face)
                   ("digit" . exc-digit-face) ("punctuation" . exc-punctuation-face)
                   ("error" . exc-error-face) ("unclosed" . exc-error-face))))
      (dolist (row (exc-test-rows "sample_classes.txt"))
        (let* ((line (string-to-number (nth 0 row)))
               (column (string-to-number (nth 1 row)))
               (face (get-text-property (exc-test-position line column) 'face)))
          (should (equal (list line column face)
                         (list line column (cdr (assoc (nth 2 row) faces))))))))
    (should (equal comment-start ";"))))

(ert-deftest exc-mode-keeps-every-byte ()
  (let* ((dir (make-temp-file "exc-test" t))
         (file (expand-file-name "LATIN.EXC" dir))
         (bytes (unibyte-string #xEF #xBB #xBF ?\; ?\s #xC3 #xA9 13 10
                                ?\( #xC3 #xA9 ?\) ?= ?A ?\s #xE9 13 10
                                ?\; #x80 #xFF #x9F 13 10)))
    (unwind-protect
        (progn
          (with-temp-file file (set-buffer-multibyte nil) (insert bytes))
          (exc-test-with-file file
            (should (eq major-mode 'exc-mode))
            (goto-char (point-min))
            (forward-line 1)
            (should (equal (buffer-substring-no-properties (point) (line-end-position))
                           (string ?\( #xC3 #xA9 ?\) ?= ?A ?\s #xE9)))
            (insert "x")
            (delete-char -1)
            (save-buffer))
          (should (equal (exc-test-file-bytes file) bytes))
          (let ((new (expand-file-name "new.exc" dir)))
            (exc-test-with-file new
              (insert (string ?\( ?A ?\) ?B ?= #xE9) "\n")
              (save-buffer))
            (should (equal (exc-test-file-bytes new) (unibyte-string ?\( ?A ?\) ?B ?= #xE9 13 10)))))
      (delete-directory dir t))))

(ert-deftest exc-mode-byte-compiles-without-warnings ()
  (skip-unless (not exc-test-installed))
  (let* ((dir (make-temp-file "exc-elc" t))
         (byte-compile-dest-file-function (lambda (_) (expand-file-name "exc-mode.elc" dir)))
         (byte-compile-error-on-warn t))
    (unwind-protect
        (should (byte-compile-file (expand-file-name "exc-mode.el" exc-test-lisp)))
      (delete-directory dir t))))

(defun exc-test-expected-diagnostics (kinds)
  "The rows of errors_expected.txt of KINDS, as (LINE COLUMN TYPE TEXT)."
  (cl-loop for (line column kind . words) in (exc-test-rows "errors_expected.txt")
           when (member kind kinds)
           collect (list (string-to-number line) (string-to-number column)
                         (pcase kind ("e" :error) ("w" :warning) (_ :note))
                         (string-join words " "))))

(defun exc-test-sorted (rows)
  "ROWS of (LINE COLUMN TYPE ...) sorted by line, column and type."
  (sort (copy-sequence rows)
        (lambda (a b) (string< (format "%06d %06d %s" (nth 0 a) (nth 1 a) (nth 2 a))
                               (format "%06d %06d %s" (nth 0 b) (nth 1 b) (nth 2 b))))))

(defun exc-test-flymake-rows ()
  "Flymake's diagnostics as sorted rows (LINE COLUMN TYPE END-COLUMN TEXT).
Columns count from 1, the end's is that of the last character marked;
Eglot's types are taken as Flymake's own."
  (exc-test-sorted
   (cl-loop for diagnostic in (flymake-diagnostics)
            for beg = (flymake-diagnostic-beg diagnostic)
            for end = (flymake-diagnostic-end diagnostic)
            collect (list (line-number-at-pos beg)
                          (save-excursion (goto-char beg) (1+ (current-column)))
                          (pcase (flymake-diagnostic-type diagnostic)
                            ('eglot-error :error) ('eglot-warning :warning)
                            ('eglot-note :note) (type type))
                          (save-excursion (goto-char end) (current-column))
                          (flymake-diagnostic-text diagnostic)))))

;; The table's columns as Flymake marks `--check''s: one past the end of a
;; line, where a missing part would stand, is the line's last character. A
;; text must hold the table's (Eglot puts the server's name before it).
(defun exc-test-compare-diagnostics (expected)
  "Flymake's diagnostics against EXPECTED, as in the table's rows."
  (let ((found (exc-test-flymake-rows))
        (wanted (exc-test-sorted
                 (cl-loop for (line column type text) in expected
                          collect (list line
                                        (min column (save-excursion
                                                      (goto-char (exc-test-position line 1))
                                                      (max 1 (- (line-end-position) (point)))))
                                        type text)))))
    (should (equal (mapcar (lambda (row) (list (nth 0 row) (nth 1 row) (nth 2 row))) found)
                   (mapcar (lambda (row) (list (nth 0 row) (nth 1 row) (nth 2 row))) wanted)))
    (cl-loop for got in found for want in wanted
             do (should (equal (list got (and (string-match-p (regexp-quote (nth 3 want)) (nth 4 got)) t))
                               (list got t))))))

;; A language server marks ranges: the diagnostic must stand on the table's
;; line and cover its column (a missing "=" may be marked from the ")" to
;; the line's end).
(defun exc-test-compare-ranges (expected)
  "Flymake's diagnostics from a language server against EXPECTED."
  (let ((found (exc-test-flymake-rows))
        (wanted (sort (copy-sequence expected) (lambda (a b) (< (car a) (car b))))))
    (should (equal (mapcar (lambda (row) (list (nth 0 row) (nth 2 row))) found)
                   (mapcar (lambda (row) (list (nth 0 row) (nth 2 row))) wanted)))
    (cl-loop for (line beg _type end text) in found
             for (_line column _kind want) in wanted
             do (should (equal (list line text (<= beg column (1+ end))
                                     (and (string-match-p (regexp-quote want) text) t))
                               (list line text t t))))))

(defun exc-test-skip (reason)
  "End the run as skipped, status 77, for REASON."
  (princ (format "skipped: %s\n" reason))
  (kill-emacs 77))

(defun exc-test-wait-for (predicate &optional seconds)
  "Wait up to SECONDS (10 unless given) for PREDICATE to hold."
  (let ((deadline (+ (float-time) (or seconds 10))))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))))

(ert-deftest exc-flymake-diagnostics ()
  (with-temp-buffer
    (insert "(A)B=TA\n")
    (call-process-region (point-min) (point-max) (getenv "COMPILE") t t nil "--check" "-")
    (when (string-match-p "cannot open source file '-" (buffer-string))
      (exc-test-skip "compile --check - does not read standard input")))
  (exc-test-with-file (expand-file-name "errors.exc" exc-test-dir)
    (let ((exc-compile-program (getenv "COMPILE"))
          (expected (exc-test-expected-diagnostics '("e" "w" "n"))))
      (flymake-mode 1)
      (flymake-start)
      (exc-test-wait-for (lambda () (>= (length (flymake-diagnostics)) (length expected))))
      (exc-test-compare-diagnostics expected))))

;; A file of expectations is tested against its sources; what stands in
;; them (a note at the rule) is no diagnostic of its own buffer.
(ert-deftest exc-flymake-expectations ()
  (exc-test-with-file (expand-file-name "held.ext" exc-test-dir)
    (should (eq major-mode 'exc-mode))
    (should (string-match-p "--test" compile-command))
    (let ((exc-compile-program (getenv "COMPILE"))
          (expected (cl-loop for (file line column kind . words) in (exc-test-rows "held_expected.txt")
                             when (equal file "held.ext")
                             collect (list (string-to-number line) (string-to-number column)
                                           (pcase kind ("e" :error) (_ :note))
                                           (string-join words " ")))))
      (flymake-mode 1)
      (flymake-start)
      (exc-test-wait-for (lambda () (>= (length (flymake-diagnostics)) (length expected))))
      (exc-test-compare-diagnostics expected))))

;; Eglot does not keep the version of what was published; this does.
(defvar exc-test-published nil
  "The version of the diagnostics the language server published last,
t when they carried none; nil before any.")

(defun exc-test-note-publish (_server method &rest params)
  "Note the version of PARAMS when METHOD published diagnostics."
  (when (string-match-p "publishDiagnostics" (format "%s" method))
    (setq exc-test-published (or (plist-get params :version) t))))

(defmacro exc-test-with-eglot-on (file &rest body)
  "Open FILE with Eglot connected to `compile --lsp', run BODY there.
Skip when Eglot is missing or the server does not answer."
  (declare (indent 1))
  `(progn
     (unless (require 'eglot nil t)
       (exc-test-skip "Eglot is not installed (elpa-eglot)"))
     (advice-add 'eglot-handle-notification :after #'exc-test-note-publish)
     (setq exc-test-published nil)
     (exc-test-with-file ,file
       (let ((exc-compile-program (getenv "COMPILE")))
         (condition-case failure
             (let ((eglot-sync-connect t) (eglot-connect-timeout 10))
               ;; As M-x eglot starts it, by the entry of `eglot-server-programs'.
               (apply #'eglot (eglot--guess-contact))
               (unless (eglot-current-server) (error "no server")))
           (error (exc-test-skip
                   (format "compile --lsp does not answer an initialize request (%s)"
                           (error-message-string failure)))))
         (unwind-protect (progn ,@body)
           (eglot-shutdown (eglot-current-server)))))))

(defmacro exc-test-with-eglot (&rest body)
  "Open errors.exc with Eglot connected to `compile --lsp', run BODY there."
  `(exc-test-with-eglot-on (expand-file-name "errors.exc" exc-test-dir) ,@body))

(ert-deftest exc-eglot-hover ()
  (exc-test-with-eglot
   ;; "AE" of "(A)NODE=AE" on line 2.
   (let* ((answer (jsonrpc-request (eglot-current-server) :textDocument/hover
                                   (list :textDocument (eglot--TextDocumentIdentifier)
                                         :position (list :line 1 :character 8))))
          (contents (plist-get answer :contents))
          (text (if (stringp contents) contents (plist-get contents :value))))
     (should (string-match-p "121" text)))))

(ert-deftest exc-eglot-diagnostics ()
  (exc-test-with-eglot
   (let ((expected (exc-test-expected-diagnostics '("e" "w"))))
     (exc-test-wait-for (lambda () exc-test-published))
     ;; Without a command loop, Flymake is started by hand; Eglot hands it
     ;; what was published at once.
     (exc-test-wait-for (lambda () (flymake-start)
                          (accept-process-output nil 0.1)
                          (>= (length (flymake-diagnostics)) (length expected)))
                        2)
     (when (and exc-test-published (null (flymake-diagnostics)))
       (exc-test-skip "compile --lsp publishes none of --check's diagnostics"))
     (exc-test-compare-ranges expected))))

;;; The sources of lsp_sources/table.txt, edited through Eglot

(defconst exc-test-sources (expand-file-name "lsp_sources/" exc-test-dir))

(defun exc-test-checked (path bytes)
  "The findings of `compile --check' in BYTES, the text of the source at PATH.
Each is a string \"LINE:FIRST-END KIND MESSAGE\", from 0 and in
characters, the end after the last one marked; sorted."
  (let ((output (generate-new-buffer " *check*")))
    (unwind-protect
        (progn
          (with-temp-buffer
            (set-buffer-multibyte nil)
            (insert bytes)
            (let ((coding-system-for-write 'binary) (coding-system-for-read 'utf-8-unix))
              (call-process-region (point-min) (point-max) (getenv "COMPILE") nil output nil
                                   "--check" "--diagnostics-format=json"
                                   "--stdin-filename" path "-")))
          (sort (cl-loop for finding in (with-current-buffer output
                                          (json-parse-string (buffer-string) :object-type 'plist
                                                             :array-type 'list))
                         for place = (car (plist-get finding :locations))
                         for first = (or (plist-get place :start) (plist-get place :caret))
                         for last = (plist-get place :finish)
                         for column = (1- (plist-get first :byte-column))
                         collect (format "%d:%d-%d %s %s" (1- (plist-get first :line)) column
                                         (if last (plist-get last :byte-column) column)
                                         (plist-get finding :kind) (plist-get finding :message)))
                #'string<))
      (kill-buffer output))))

(defun exc-test-eglot-rows ()
  "The buffer's diagnostics as it stands, as `exc-test-checked' writes findings.
The message is without what Eglot writes before it and the notes that
the server adds."
  ;; Batch mode runs no idle timer, which would send the changes.
  (eglot--signal-textDocument/didChange)
  (exc-test-wait-for (lambda () (equal exc-test-published eglot--versioned-identifier)) 5)
  (flymake-start)
  (sort (cl-loop for diagnostic in (flymake-diagnostics)
                 for beg = (flymake-diagnostic-beg diagnostic)
                 for end = (flymake-diagnostic-end diagnostic)
                 for bol = (save-excursion (goto-char beg) (line-beginning-position))
                 for eol = (save-excursion (goto-char beg) (line-end-position))
                 collect (format "%d:%d-%d %s %s" (1- (line-number-at-pos beg)) (- beg bol)
                                 (if (> end eol) -1 (- end bol))
                                 (pcase (flymake-diagnostic-type diagnostic)
                                   ('eglot-error "error") ('eglot-warning "warning") (type type))
                                 (replace-regexp-in-string
                                  "\\`compile \\[[^]]*\\]: " ""
                                  (car (split-string (flymake-diagnostic-text diagnostic) "\n")))))
        #'string<))

(defun exc-test-source-text (bytes)
  "BYTES of a source as Emacs holds them: ISO-8859-1, each line end a newline."
  (replace-regexp-in-string "\r\n" "\n" (decode-coding-string bytes 'iso-latin-1-unix)))

(defun exc-test-buffer-text ()
  "The current buffer's text."
  (buffer-substring-no-properties (point-min) (point-max)))

(ert-deftest exc-eglot-source ()
  "The source named by $EXC_SOURCE, a row of table.txt, edited as a user would.
Its diagnostics stand where `compile --check' puts them, before and after
an edit made after a non-ASCII character; the quick fix on its line gives
NAME-fixed.exc, formatting NAME-canonical.exc, and the file saved holds
the canonical bytes and compiles to the canonical object."
  (let* ((name (getenv "EXC_SOURCE"))
         (row (or (cl-loop for (file . rest) in (exc-test-rows "lsp_sources/table.txt")
                           when (equal file name) return rest)
                  (error "No row for %s in table.txt" name)))
         (line (string-to-number (nth 0 row)))
         (column (string-to-number (nth 1 row)))
         (text (nth 2 row))
         (fix-line (string-to-number (nth 3 row)))
         (dir (make-temp-file "exc-eglot" t))
         (path (expand-file-name name dir))
         (original (exc-test-file-bytes (expand-file-name name exc-test-sources)))
         (canonical-path (expand-file-name (replace-regexp-in-string "\\.exc\\'" "-canonical.exc" name)
                                           exc-test-sources))
         (canonical (exc-test-file-bytes canonical-path)))
    (unwind-protect
        (progn
          (copy-file (expand-file-name name exc-test-sources) path)
          (exc-test-with-eglot-on path
            (should (eq buffer-file-coding-system
                        (if (string-match-p "\r\n" original) 'iso-latin-1-dos 'iso-latin-1-unix)))
            (should (equal (list 'opened (exc-test-eglot-rows))
                           (list 'opened (exc-test-checked path original))))
            ;; The edit, and the same text taken out again.
            (let ((at (exc-test-position line column)))
              (goto-char at)
              (insert text)
              (should (equal (list 'edited (exc-test-eglot-rows))
                             (list 'edited (exc-test-checked
                                            path (with-temp-buffer
                                                   (set-buffer-multibyte nil)
                                                   (insert original)
                                                   (goto-char (exc-test-position line column))
                                                   (insert text)
                                                   (buffer-string))))))
              (delete-region at (+ at (length text)))
              (should (equal (list 'edit-taken-back (exc-test-eglot-rows))
                             (list 'edit-taken-back (exc-test-checked path original)))))
            ;; The quick fix, as C-u M-x eglot-code-actions RET quickfix offers it.
            (let ((diagnostic (cl-find-if (lambda (diagnostic)
                                            (= (line-number-at-pos (flymake-diagnostic-beg diagnostic))
                                               fix-line))
                                          (flymake-diagnostics))))
              (should diagnostic)
              (eglot-code-actions (flymake-diagnostic-beg diagnostic)
                                  (flymake-diagnostic-end diagnostic) "quickfix" t))
            (should (equal (list 'fixed (exc-test-buffer-text))
                           (list 'fixed (exc-test-source-text
                                         (exc-test-file-bytes
                                          (expand-file-name
                                           (replace-regexp-in-string "\\.exc\\'" "-fixed.exc" name)
                                           exc-test-sources))))))
            (eglot-format-buffer)
            (should (equal (list 'formatted (exc-test-buffer-text))
                           (list 'formatted (exc-test-source-text canonical))))
            (save-buffer)
            (should (equal (list 'saved (exc-test-file-bytes path)) (list 'saved canonical)))
            (let ((objects (cl-loop for source in (list path canonical-path)
                                    for object = (expand-file-name (format "object%d.exs" (length source)) dir)
                                    do (call-process (getenv "COMPILE") nil nil nil source object)
                                    collect (and (file-exists-p object) (exc-test-file-bytes object)))))
              (should (car objects))
              (should (equal (car objects) (cadr objects))))))
      (delete-directory dir t))))

;;; emacs_test.el ends here
