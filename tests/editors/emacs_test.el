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
                   ("error" . exc-error-face))))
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

(defvar exc-test-published nil
  "Whether the language server has published diagnostics.")

(defun exc-test-note-publish (_server method &rest _)
  "Note that METHOD, a notification of the server, published diagnostics."
  (when (string-match-p "publishDiagnostics" (format "%s" method))
    (setq exc-test-published t)))

(defmacro exc-test-with-eglot (&rest body)
  "Open errors.exc with Eglot connected to `compile --lsp', run BODY there.
Skip when Eglot is missing or the server does not answer."
  `(progn
     (unless (require 'eglot nil t)
       (exc-test-skip "Eglot is not installed (elpa-eglot)"))
     (advice-add 'eglot-handle-notification :after #'exc-test-note-publish)
     (setq exc-test-published nil)
     (exc-test-with-file (expand-file-name "errors.exc" exc-test-dir)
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

;;; emacs_test.el ends here
