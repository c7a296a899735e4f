#!/usr/bin/env bash
# The desktop Java host passes the JVM's locale to the game once at launch,
# as the Android app does; --lang still wins; a language the game lacks is English.
#   desktop_host_lang.sh JAVA LIBDIR CLASSDIR WORKDIR
set -uo pipefail
java=$1 libdir=$2 classes=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
printf 'wait 0.1\n' > "$work/good.script"
fail=0
check() {   # expected-first-line jvm-flags -- host-args...
  local want=$1; shift
  local jvm=()
  while [ "$1" != "--" ]; do jvm+=("$1"); shift; done
  shift
  "$java" "${jvm[@]}" -Djava.library.path="$libdir" -cp "$classes" net.vizuvuduvizudovare.Marivelle.DesktopHost \
    --script "$work/good.script" --trace "$work/trace.jsonl" "$@" > /dev/null 2> "$work/err" < /dev/null
  local got
  got=$(head -n 1 "$work/trace.jsonl" 2>/dev/null)
  if [ "$got" != "$want" ]; then
    echo "FAIL: ${jvm[*]} $* -> '$got' (want '$want')"; cat "$work/err"; fail=1
  fi
}
check '{"t":0.000,"ev":"lang","code":"fr"}' -Duser.language=fr -Duser.country=CA --
check '{"t":0.000,"ev":"lang","code":"de"}' -Duser.language=fr -- --lang de
check '{"t":0.000,"ev":"lang","code":"en","asked":"pt"}' -Duser.language=pt -Duser.country=BR --
check '{"t":0.000,"ev":"lang","code":"en"}' -Duser.language=en -Duser.country=US --
rm -rf "$work"
exit $fail
