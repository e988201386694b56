# Sourced by the scripts that run compile.exe under Wine: one Wine server
# for the whole script, and how to tell a lost server from a failing run.
#
# Without a server that stays up, each run may start one or meet the one
# the last run left, which shuts itself down a moment after its last
# client: a run that meets it then ends with "wine client error: ...
# recvmsg: Connection reset by peer". That is a failure of the test
# machinery, not of compile.exe: the run is tried once more, and a second
# loss fails the check, never passes it.

wine_own_server=

# Starts a persistent server for WINEPREFIX (or the default prefix). When
# one already serves it, that one is used and left running.
wine_server_start() {
  if wineserver -p </dev/null >/dev/null 2>&1; then
    wine_own_server=yes
  fi
}

# Stops the server started by wine_server_start, if it did start one.
wine_server_stop() {
  if [[ -n $wine_own_server ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wine_own_server=
  fi
}

# Whether the standard error bytes in file $1 tell of a lost Wine server.
wine_server_lost() {
  grep -qa 'wine client error:.*recvmsg: Connection reset by peer' "$1"
}
