#!/usr/bin/env bash
# The desktop Java host refuses a bad command line or script before the game
# launches: status 2 and one clear line, never a stack trace.
#   desktop_host_args.sh JAVA LIBDIR CLASSDIR WORKDIR
set -uo pipefail
java=$1 libdir=$2 classes=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
printf 'wait 0.1\n\xff\xfe bad bytes\n' > "$work/bad-utf8.script"
printf 'wait 0.1\n' > "$work/good.script"
printf 'wait 99999999999\n' > "$work/long-wait.script"
fail=0
check() {   # expected-status expected-text args...
  local want=$1 text=$2; shift 2
  "$java" -Djava.library.path="$libdir" -cp "$classes" net.vizuvuduvizudovare.Marivelle.DesktopHost "$@" \
    > "$work/out" 2> "$work/err" < /dev/null
  local got=$?
  if [ "$got" != "$want" ] || ! grep -q -- "$text" "$work/err" || grep -q 'Exception\|^\s*at ' "$work/err"; then
    echo "FAIL: $* -> status $got (want $want)"; cat "$work/err"; fail=1
  fi
}
check 2 "not valid UTF-8" --script "$work/bad-utf8.script" --trace none
check 2 "cannot read the script" --script "$work/missing.script" --trace none
check 2 "takes whole pixels" --banner-px abc --script "$work/good.script" --trace none
check 2 "takes whole pixels" --banner-px -5 --script "$work/good.script" --trace none
check 2 "0 to 3600 s" --script "$work/long-wait.script"
check 0 "" --banner-px 90 --script "$work/good.script" --trace none
rm -rf "$work"
exit $fail
