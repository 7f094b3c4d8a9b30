#!/usr/bin/env bash
# A folder of many small files between two Corvina computers, fetched with
# corvina-cli get over the described protocol, beside rsync's daemon between
# the same two hosts in the same run; with few and with many entries already
# in the requester's download list. Prints files/s, checks every file
# byte-exact, and tells where a file's time goes, from the programs' own log
# (the download category): the owner's answer to the request, the file
# server's start, the connection, the stream, the pause between two files,
# and the list writes.
#
# Run as root from a build without sanitizers:
#   cmake --build --preset default && BIN_DIR=build/bin bench/smallfiles/bench_smallfiles.sh
# BENCH_COUNTS (default "400 4000"): the folders' file counts;
# BENCH_LISTS (default "20 4000"): the entries already in the list.
source "$(dirname "$0")/../../tests/e2e/harness.sh"
counts=${BENCH_COUNTS:-"400 4000"}
lists=${BENCH_LISTS:-"20 4000"}
command -v dbus-daemon >/dev/null || e2e_skip "no dbus-daemon"
command -v rsync >/dev/null || e2e_skip "no rsync"
e2e_init
e2e_host 1 PC-OWNER bench
e2e_host 2 PC-ASKER bench
# The described protocol: the owner's channel is out of reach (the channel's
# own figures are bench/channel/bench_channel_transfer.sh's).
e2e_block_channel 1
share=$(e2e_dir 1)/share
mkdir -p "$share"
# The folders: one per count and list size, and the fillers of the list.
python3 - "$share" "$counts" "$lists" <<'PY'
import os, sys
share, counts, lists = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
def folder(name, n):
    os.makedirs(os.path.join(share, name), exist_ok=True)
    for i in range(n):
        with open(os.path.join(share, name, "file%05d.bin" % i), "wb") as f:
            f.write(os.urandom(4096))
for listed in lists:
    folder("fill%s" % listed, int(listed))
    for n in counts:
        folder("f%s-%s" % (n, listed), int(n))
PY
# The owner shares one folder at a time: a folder is fetched after the
# owner's whole list arrived, paced as described.
share_only() {
    printf '[SHAREFILE]\n0=;%s;;;D\n' "$share/$1" >"$(e2e_dir 1)/program/Corvina.ini"
}
e2e_rsync_daemon 1 "$share"
logs=(QT_LOGGING_RULES=corvina.downloads.debug=true
    "QT_MESSAGE_PATTERN=%{time process} %{if-category}%{category}: %{endif}%{message}")
one=$(e2e_ip 1)
wire() { printf 'Z:%s\\' "${1//\//\\}"; }
now() { date +%s.%N; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / s }'; }

# where LOG FROM-LINE OWNER-LOG OWNER-FROM-LINE SECONDS FILES: from line FROM
# on, the time from the first file asked to the last one received, the mean
# of each phase of a file, and the list writes; the owner's file server
# starts.
where() {
    tail -n +"$2" "$1" | awk -v total="$5" -v files="$6" '
        / then [A-Za-z]+$/ {
            for (i = 1; i <= NF; ++i) if ($i == "ms,") { phase = $(i - 2); ms = $(i - 1) }
            # The first file waited for the listing: its pause is not a pause
            # between files.
            if (phase == "Idle" && first == "") { first = $1; next }
            sum[phase] += ms; cnt[phase]++
            if ($NF == "Idle") last = $1
        }
        /entries written in/ { writes++; wms += $(NF - 1) }
        function mean(p) { return cnt[p] ? sum[p] / cnt[p] : 0 }
        END {
            span = last - first
            printf "  of which the listing %.2f s (the owner paces its answer datagrams, as described)\n", total - span
            printf "  and the downloads %.2f s: %.1f files/s\n", span, (span > 0 ? files / span : 0)
            printf "  per file, mean ms: answer %.1f, file server %.1f, connection %.1f, stream %.1f, to the next file %.1f\n",
                mean("Asking"), mean("Granted"), mean("Connecting"), mean("Receiving"),
                mean("Idle")
            printf "  list writes: %d, %.1f ms each (off the main thread)\n", writes, (writes ? wms / writes : 0)
        }'
    tail -n +"$4" "$3" | awk '/listening after/ { n++; s += $(NF - 1) }
        END { if (n) printf "  the owner: a file server listens %.1f ms after its start (%d starts)\n", s / n, n }'
}

# restart_sharing FOLDER: both programs start again (the requester keeps its
# list), the owner sharing only that folder; the owner starts after the
# requester, so that its first announcement is heard.
restart_sharing() {
    local n
    for n in 1 2; do
        [ -n "${E2E_HEADLESS[$n]:-}" ] && kill "${E2E_HEADLESS[$n]}" 2>/dev/null
    done
    for n in 1 2; do
        [ -n "${E2E_HEADLESS[$n]:-}" ] && while kill -0 "${E2E_HEADLESS[$n]}" 2>/dev/null; do sleep 0.1; done
    done
    share_only "$1"
    e2e_start_headless 2 "${logs[@]}" || return 1
    e2e_start_headless 1 "${logs[@]}" || return 1
    for _ in $(seq 50); do e2e_cli 2 peers 2>/dev/null | grep -q PC-OWNER && return 0; sleep 0.2; done
    echo "the requester never heard the owner"
    return 1
}

failed=0
for listed in $lists; do
    # A requester whose list already holds that many entries (fetched
    # before, as a user's list grows).
    rm -rf "$(e2e_dir 2)/home/.local/state" "$(e2e_dir 2)/down"
    restart_sharing "fill$listed" || exit 1
    down=$(e2e_dir 2)/down
    mkdir -p "$down" "$down/fill"
    e2e_cli 2 get PC-OWNER "$(wire "$share/fill$listed")" --to "$down/fill" >"$E2E_ROOT/fill.out" 2>&1 ||
        { echo "the list could not be filled:"; tail "$E2E_ROOT/fill.out"; exit 1; }
    for n in $counts; do
        name=f$n-$listed
        restart_sharing "$name" || exit 1
        from=$(($(wc -l <"$(e2e_dir 2)/corvina.log") + 1))
        ownerFrom=$(($(wc -l <"$(e2e_dir 1)/corvina.log") + 1))
        start=$(now)
        e2e_cli 2 get PC-OWNER "$(wire "$share/$name")" --to "$down" >"$E2E_ROOT/get.out" 2>&1
        status=$?
        took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
        start=$(now)
        ip netns exec "$(e2e_ns 2)" rsync -a "rsync://$one:8730/share/$name/" "$E2E_ROOT/rsync-$name/"
        rtook=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
        exact=yes
        diff -rq "$share/$name" "$down/$name" >/dev/null || exact=no
        [ "$status" -eq 0 ] && [ "$exact" = yes ] || failed=1
        echo "a folder of $n files of 4 KiB, $listed entries in the list before (exit $status, byte-exact: $exact):"
        echo "  corvina-cli get: $(printf %.2f "$took") s, $(rate "$n" "$took") files/s"
        echo "  rsync daemon:    $(printf %.2f "$rtook") s, $(rate "$n" "$rtook") files/s (reference, same hosts, same run)"
        where "$(e2e_dir 2)/corvina.log" "$from" "$(e2e_dir 1)/corvina.log" "$ownerFrom" "$took" "$n"
    done
done
exit $failed
