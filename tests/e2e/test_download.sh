#!/usr/bin/env bash
# Downloads between real hosts: a file arrives byte-exact; a second one,
# stopped half-way, resumes; a protected file comes only with its password;
# a sparse file over 4 GiB resumes near its end; an owner that is down
# leaves "응답없음" after 5 s and the next entry starts.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office

share=$(e2e_dir 1)/share
mkdir -p "$share"
head -c 5000000 /dev/urandom > "$share/a.bin"
head -c 20000000 /dev/urandom > "$share/b.bin"
mkdir -p "$(e2e_dir 1)/private"
printf 'the plan' > "$(e2e_dir 1)/private/plan.txt"
printf 'the other plan' > "$(e2e_dir 1)/private/other.txt"
truncate -s 5G "$share/huge.img"
head -c 1048576 /dev/urandom | dd of="$share/huge.img" bs=1048576 seek=5119 conv=notrunc status=none
# Folders below one another, each shared, for a download of a whole tree.
docs=$(e2e_dir 1)/docs
mkdir -p "$docs/sub/deep"
head -c 70000 /dev/urandom > "$docs/x.txt"
head -c 80000 /dev/urandom > "$docs/sub/y.txt"
head -c 90000 /dev/urandom > "$docs/sub/deep/z.txt"
# "028048" is the password "pw" in its stored form.
cat > "$(e2e_dir 1)/program/Corvina.ini" <<INI
[SHAREFILE]
0=;$share;;;D
1=$(e2e_dir 1)/private/;plan.txt;028048;;F
2=$(e2e_dir 1)/private/;other.txt;028048;;F
3=;$docs;;;D
4=;$docs/sub;;;D
5=;$docs/sub/deep;;;D
INI
e2e_start 1 || exit 1
e2e_start 2 || exit 1

one=$(e2e_ip 1)
down=$(e2e_dir 2)/received
mkdir -p "$down"
folder="Z:${share//\//\\}\\"
queue() { e2e_ctl 2 download "$one	$folder	$1	$down/$1	$2${3:+	$3}" >/dev/null; }
wait_status() { e2e_wait_download 2 "$1" "^$2\$" "$3"; } # NAME STATUS SECONDS
same() { cmp -s "$share/$1" "$down/$1"; }

queue a.bin O
e2e_check "a file arrives" wait_status a.bin 전송완료 20
e2e_check "byte-exact" same a.bin

# Slow host 1's sending so that the stop comes half-way.
ip netns exec "$(e2e_ns 1)" tc qdisc add dev eth0 root tbf rate 40mbit burst 32kbit latency 400ms
queue b.bin R
e2e_check "the second file is being received" wait_status b.bin 전송중 10
sleep 1.5
e2e_ctl 2 stop >/dev/null
e2e_check "stopped" wait_status b.bin 중지됨 5
partial=$(stat -c %s "$down/b.bin")
e2e_check "half-way: a part of it is here ($partial bytes)" \
    test "$partial" -gt 0 -a "$partial" -lt 20000000
ip netns exec "$(e2e_ns 1)" tc qdisc del dev eth0 root
e2e_ctl 2 start 1 >/dev/null
e2e_check "it resumes to the end" wait_status b.bin 전송완료 30
e2e_check "byte-exact after the resume" same b.bin

private="Z:$(e2e_dir 1 | sed 's|/|\\|g')\\private\\"
e2e_ctl 2 download "$one	$private	plan.txt	$down/plan.txt	O	px" >/dev/null
e2e_check "a wrong password is refused" wait_status plan.txt 요청파일없음 10
e2e_check "and nothing arrives" test ! -s "$down/plan.txt"
e2e_ctl 2 download "$one	$private	other.txt	$down/other.txt	O	pw" >/dev/null
e2e_check "the right password opens a protected file" wait_status other.txt 전송완료 10
e2e_check "the protected file byte-exact" cmp -s "$(e2e_dir 1)/private/other.txt" "$down/other.txt"

# A local copy of all but the last 3 MB of a 5 GiB sparse file: only the end travels.
truncate -s $((5368709120 - 3000000)) "$down/huge.img"
queue huge.img R
e2e_check "a sparse file over 4 GiB resumes near its end" wait_status huge.img 전송완료 30
e2e_check "its size" test "$(stat -c %s "$down/huge.img")" = 5368709120
e2e_check "its end byte-exact" \
    cmp -s <(tail -c 3000000 "$share/huge.img") <(tail -c 3000000 "$down/huge.img")

# A folder with everything below it, from the browser's tree: host 1's
# folders are rebuilt below the chosen folder.
e2e_ctl 2 announce >/dev/null
e2e_ctl 1 announce >/dev/null
e2e_check "host 2 hears host 1" e2e_wait 2 peers "	$one\$" 10
e2e_ctl 2 list "$one" >/dev/null
e2e_check "host 2 lists host 1" e2e_wait 2 count '^[1-9]' 8
tree=$(mktemp -d "$down/tree.XXXX")
IFS=/ read -r -a parts <<<"${docs#/}"
e2e_ctl 2 getnode "2	$tree	O	PC-ONE	Z:	$(IFS=$'\t'; echo "${parts[*]}")"
tree_arrived() {
    cmp -s "$docs/x.txt" "$tree/docs/x.txt" && cmp -s "$docs/sub/y.txt" "$tree/docs/sub/y.txt" &&
        cmp -s "$docs/sub/deep/z.txt" "$tree/docs/sub/deep/z.txt"
}
wait_tree() { local i; for i in $(seq 100); do tree_arrived && return 0; sleep 0.2; done; return 1; }
e2e_check "a folder with its sub-folders arrives below the chosen folder, byte-exact" wait_tree

# An owner that is down: no answer within 5 s, then the next entry runs.
e2e_ctl 2 download "10.77.0.99	Z:\\gone\\	lost.bin	$down/lost.bin	O" >/dev/null
queue a.bin.again O
e2e_check "an owner that is down: no answer" wait_status lost.bin 응답없음 8
e2e_check "and the next entry starts" wait_status a.bin.again 요청파일없음 5
e2e_finish
