#!/bin/sh
# Runs stages of the test command in a Debian 13 (trixie) chroot, as root on a Debian 12 host.
#
#   sh scripts/test-in-debian13.sh [STAGE...]      (default: build unit desktop)
#
# Stages, run in the chroot in the order given:
#   format       scripts/check-format.sh
#   build        configure and build, warnings as errors, as the test command does
#   tidy         scripts/check-tidy.sh over that build
#   unit         the CTest tests labelled unit
#   desktop      the desktop and packaging tests (CTest), the reliability tests left out
#   reliability  the reliability tests (soak, bad skin files, faults of the world)
#   all          the whole test command, scripts/test.sh (fuzz and sanitizer builds included)
#   bench        the benchmarks, bench/run.sh (MAIDUO_DEBIAN13_BENCH_RUNS runs, default 3),
#                with Debian 13's chromium beside the program: figures only, on a quiet machine
#
# The chroot is made by debootstrap from the mirror the host's apt uses and kept in
# MAIDUO_DEBIAN13_ROOT (default /var/cache/maiduo-tv/debian13), outside the checkout, so a
# later run or a fresh clone reuses it. It is made again when it is missing, unfinished, or
# older than MAIDUO_DEBIAN13_MAX_AGE days (default 14); scripts/setup-deps.sh runs in it on
# every run and installs what the package list gained since. The checkout's files (tracked
# and untracked, not ignored) are copied to /srv/maiduo-tv in the chroot by content; its
# build trees stay there between runs, so the build redoes only what changed, also for a
# fresh clone. When debootstrap or the mirror cannot be reached, the run fails and says so.
# One run at a time. Everything mounted under the chroot is unmounted on exit, whatever
# happens. Prints how long each stage took. MAIDUO_DEBIAN13_TESTS (a regular expression)
# narrows the unit, desktop and reliability stages to the tests it names.
set -eu
cd "$(dirname "$0")/.."
root=${MAIDUO_DEBIAN13_ROOT:-/var/cache/maiduo-tv/debian13}
node_ca=""
max_age=${MAIDUO_DEBIAN13_MAX_AGE:-14}
# Narrows the unit, desktop and reliability stages to the tests whose names match (ctest -R).
only=""
[ -z "${MAIDUO_DEBIAN13_TESTS:-}" ] || only="-R '$MAIDUO_DEBIAN13_TESTS'"
suite=trixie
stamp=$root/.maiduo-chroot
src=/srv/maiduo-tv

[ "$(id -u)" = 0 ] || { echo "debian13: needs root (debootstrap, chroot, mounts)"; exit 1; }
stages=${*:-build unit desktop}
for s in $stages; do
  case $s in
  format | build | tidy | unit | desktop | reliability | all | bench) ;;
  *) echo "debian13: unknown stage '$s' (format build tidy unit desktop reliability all bench)"; exit 2 ;;
  esac
done

mounted() { # prints the mount points under the chroot, deepest first
  awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r
}

chroot_pids() { # the processes whose root is this chroot
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

stop_chroot_processes() {
  # Whatever a test left running inside (an X server, a bus) keeps its mounts busy. Only the
  # processes whose root is this chroot are ended, each by its id: politely, then for good
  # when some are still there after 50 looks at the process table (about five seconds).
  pids=$(chroot_pids)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill $pids 2>/dev/null || true
  n=0
  while [ -n "$(chroot_pids)" ] && [ "$n" -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  pids=$(chroot_pids)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  n=0
  while [ -n "$(chroot_pids)" ] && [ "$n" -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
  done
}

unmount_all() {
  stop_chroot_processes
  for m in $(mounted); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  if [ -n "$(mounted)" ]; then
    echo "debian13: still mounted under $root:"
    mounted
    return 1
  fi
}

# One run at a time: a second one would replace the sources under the first one's tests, and
# its clean-up would end the first one's processes. Taken before the clean-up is set, so a run
# that is refused touches nothing.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock -n 9 || { echo "debian13: another run is using $root"; exit 1; }

cleanup() {
  status=$?
  trap - EXIT INT TERM HUP
  unmount_all || status=1
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mount_all() {
  mkdir -p "$root/proc" "$root/sys" "$root/dev" "$root/dev/pts" "$root/dev/shm"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  # A /dev/shm of its own: Chromium's renderers and the X server share memory through it.
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # npm in the chroot trusts what the host's is told to trust (a TLS proxy's certificate):
  # without it the web players of the desktop tests cannot be fetched there.
  if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
    cp -L "$NODE_EXTRA_CA_CERTS" "$root/etc/ssl/node-extra-ca.crt"
    node_ca=/etc/ssl/node-extra-ca.crt
  fi
}

in_chroot() { # runs a command in the chroot with a clean environment
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CI="${CI:-}" MAIDUO_SANITIZE="${MAIDUO_SANITIZE:-1}" ${node_ca:+NODE_EXTRA_CA_CERTS=$node_ca} "$@" 9>&-
}

host_mirror() { # the Debian mirror of the host's apt sources, one-line or deb822 format
  m=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
    | awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }')
  [ -n "$m" ] || m=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null \
    | awk '/^URIs:/ && $0 !~ /security/ { print $2; exit }')
  echo "${m:-http://deb.debian.org/debian}"
}

now() { date +%s; }
timings=""
failed=""
record() { # record NAME SECONDS STATUS
  timings="$timings
  $(printf '%-10s %6s s  %s' "$1" "$2" "$3")"
  [ "$3" = passed ] || failed="$failed $1"
}

# --- the chroot ------------------------------------------------------------------------------
if [ -n "$(mounted)" ]; then
  echo "debian13: something is still mounted under $root"
  unmount_all
fi
# debootstrap makes the chroot, rsync copies the checkout into it.
if [ ! -x /usr/sbin/debootstrap ] || ! command -v rsync >/dev/null; then
  sh scripts/setup-deps.sh
fi
fresh=no
if [ -f "$stamp" ] && [ -n "$(find "$stamp" -mtime -"$max_age")" ]; then
  echo "debian13: reusing $root ($(head -n 1 "$stamp"))"
else
  fresh=yes
  mirror=$(host_mirror)
  t0=$(now)
  if [ -d "$root" ]; then
    echo "debian13: $root is unfinished or older than $max_age days: making it again"
    rm -rf --one-file-system "$root"
  fi
  mkdir -p "$root"
  echo "debian13: debootstrap $suite from $mirror into $root"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
    || {
      tail -n 20 "$root.debootstrap.log"
      echo "debian13: debootstrap of $suite from $mirror failed (is the mirror reachable?); log: $root.debootstrap.log"
      exit 1
    }
  security=$(echo "$mirror" | sed 's,/debian/*$,/debian-security,')
  cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  rm -f "$root/etc/apt/sources.list"
  # Packages' scripts must not start services on the host's kernel from inside the chroot.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  record debootstrap $(($(now) - t0)) passed
fi

mount_all

# --- the checkout ----------------------------------------------------------------------------
# The files are gathered in a folder beside /srv/maiduo-tv, then copied over it by content: a
# file whose content is unchanged keeps its time there, so the build trees kept there (build*)
# redo only what changed, also for a fresh clone, whose files are all new. A changed file gets
# the time of the copy, not the checkout's, so it is newer than anything built before it.
incoming=$root/srv/.maiduo-tv.incoming
rm -rf "$incoming"
mkdir -p "$root$src" "$incoming"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files deleted in the work tree are left out (--ignore-failed-read).
  git ls-files -z --cached --others --exclude-standard \
    | tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xpf - -C "$incoming"
else
  tar --exclude='./build*' -cf - . | tar -xpf - -C "$incoming"
fi
rsync --recursive --links --perms --checksum --delete --exclude='/build*' "$incoming/" "$root$src/"
rm -rf "$incoming"

t0=$(now)
if in_chroot sh "$src/scripts/setup-deps.sh"; then
  record setup $(($(now) - t0)) passed
  [ -f "$stamp" ] || printf '%s %s from %s\n' "$(date -u +%Y-%m-%d)" "$suite" "$(host_mirror)" >"$stamp"
else
  record setup $(($(now) - t0)) failed
  echo "debian13: set-up failed in the chroot"
  stages=""
fi
[ "$fresh" = yes ] && echo "debian13: chroot ready"

# --- the stages ------------------------------------------------------------------------------
cmake_flags="-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BUILD_TESTS=ON -DMAIDUO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
built=no
for s in $stages; do
  echo "== debian13: $s"
  t0=$(now)
  case $s in
  format) cmd="sh scripts/check-format.sh" ;;
  build) cmd="cmake -S . -B build $cmake_flags && cmake --build build -j \$(nproc)" ;;
  tidy) cmd="sh scripts/check-tidy.sh build" ;;
  unit) cmd="ctest --test-dir build --output-on-failure -j 1 --timeout 900 -L '^unit\$' $only" ;;
  desktop) cmd="ctest --test-dir build --output-on-failure -j 1 --timeout 900 -LE '^(unit|reliability)\$' $only" ;;
  reliability) cmd="ctest --test-dir build --output-on-failure -j 1 --timeout 900 -L '^reliability\$' $only" ;;
  all) cmd="sh scripts/test.sh" ;;
  bench) cmd="MAIDUO_BENCH_THREADS=${MAIDUO_BENCH_THREADS:-} sh bench/run.sh ${MAIDUO_DEBIAN13_BENCH_RUNS:-3}" ;;
  esac
  case $s in
  tidy | unit | desktop | reliability)
    if [ "$built" = failed ] || [ ! -f "$root$src/build/build.ninja" ]; then
      record "$s" 0 "not run (no build)"
      continue
    fi
    ;;
  esac
  if in_chroot sh -c "cd $src && $cmd"; then
    record "$s" $(($(now) - t0)) passed
    if [ "$s" = build ]; then built=yes; fi
  else
    record "$s" $(($(now) - t0)) failed
    if [ "$s" = build ]; then built=failed; fi
  fi
done

echo "debian13: stages in the Debian 13 chroot ($root):$timings"
if [ -n "$failed" ]; then
  echo "debian13: FAILED:$failed"
  exit 1
fi
echo "debian13: every stage passed"
