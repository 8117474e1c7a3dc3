#!/bin/bash
# scripts/install-deps while another run holds the package manager's lock, on
# stand-ins of apt-get, dpkg-query, id, date and sleep (a clock of the test's
# own, so that no case waits): it waits with a word why and goes on once the
# lock is free, gives up at its limit, and fails at once on any other error.
# Nothing is installed.
#   install_deps_test.sh REPOSITORY WORK_FOLDER
set -euo pipefail

repo=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"

# Nothing is installed yet; the user is root, so no sudo.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
# The clock moves only when the script sleeps.
cat > "$work/bin/sleep" <<EOF
#!/bin/sh
echo \$(( \$(cat "$work/clock") + \$1 )) > "$work/clock"
EOF
cat > "$work/bin/date" <<EOF
#!/bin/sh
cat "$work/clock"
EOF
# apt-get: finds the lock held for its first LOCKED runs, or fails otherwise
# with FAILS set; each run's words go to calls.
cat > "$work/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >> "$work/calls"
n=\$(cat "$work/count")
echo \$((n + 1)) > "$work/count"
if [ -n "\$FAILS" ]; then
  echo "E: Unable to locate package libqcustomplot-dev" >&2
  exit 100
fi
if [ "\$n" -lt "\$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
EOF
chmod +x "$work/bin/"*

failures=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}
# run LOCKED [FAILS]: install-deps run, its status in $status.
run() {
  echo 0 > "$work/count"
  echo 1000 > "$work/clock"
  : > "$work/calls"
  status=0
  LOCKED=$1 FAILS=${2:-} PATH="$work/bin:$PATH" sh "$repo/scripts/install-deps" run \
    > "$work/out" 2> "$work/err" || status=$?
}
calls() { wc -l < "$work/calls"; }

# The lock held for three tries of the update: the update, then the install.
run 3
check "it succeeds once the lock is free" '[ "$status" -eq 0 ]'
check "it says it waits, once, and for whom" \
  '[ "$(grep -c "waiting for the package manager" "$work/err")" -eq 1 ] && grep -q "held by process 4242" "$work/err"'
check "it tries the update again until it runs, then installs" \
  '[ "$(calls)" -eq 5 ] && [ "$(grep -c "^update" "$work/calls")" -eq 4 ] && tail -n 1 "$work/calls" | grep -q "^install .*libqcustomplot-dev"'
check "it leaves out apt's words of the tries that waited" '[ "$(grep -c "Could not get lock" "$work/err")" -eq 1 ]'

# Held for good: it gives up after half an hour of its clock, and says so.
run 100000
check "it fails when the lock stays held" '[ "$status" -ne 0 ]'
check "after its limit" '[ "$(cat "$work/clock")" -ge 2800 ] && [ "$(cat "$work/clock")" -le 2820 ]'
check "saying so, with apt's words" 'grep -q "giving up" "$work/err" && grep -q "Could not get lock" "$work/err"'

# Any other error: at once, with apt's words.
run 0 yes
check "another error fails at once" '[ "$status" -ne 0 ] && [ "$(calls)" -eq 1 ] && [ "$(cat "$work/clock")" -eq 1000 ]'
check "with apt's words, and no word of waiting" \
  'grep -q "Unable to locate package" "$work/err" && ! grep -q "waiting" "$work/err"'

if [ "$failures" -ne 0 ]; then
  cat "$work/err"
  exit 1
fi
rm -rf "$work"
echo "install-deps and the package manager's lock: all checks passed"
