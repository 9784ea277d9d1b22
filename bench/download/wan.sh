#!/usr/bin/env bash
# Wide-area download benchmark (as root). Two network namespaces, server and
# client, each with a tap device owned by a vde_switch hub; a wirefilter
# between the two hubs adds the delay and jitter, nftables in both namespaces
# the loss. nginx serves the files from a tmpfs in the server namespace and
# logs $bytes_sent per request. tavelo-download, aria2c, axel and curl take
# turns run by run in every condition (cell); the table goes to stdout.
# Everything it makes is removed at the end, also on Ctrl-C or failure.
#
# Usage: bench/download/wan.sh [--runs N] [--cells ID,ID...] [--quick]
#          [--timeout S] [--cc bbr|reno] [--out FILE] [--tavelo PATH]
#          [--against PATH] [--list]
#   --runs N      runs of every tool per cell (default 5)
#   --cells LIST  only these cells (see --list)
#   --quick       1 run, a 20 MiB file instead of 100 MiB: checks the bench
#   --timeout S   time-out of one tool run (default 120 s), recorded as such
#   --cc NAME     TCP congestion control of both namespaces (default bbr)
#   --out FILE    also write the tables to FILE
#   --log FILE    keep the server's access log (one line per request) as FILE
#   --tavelo PATH the tavelo-download to measure (or TAVELO_DOWNLOAD=PATH;
#                 default: this worktree's build/native)
#   --against PATH another tavelo-download measured in the same turns, as a
#                 fifth tool: a change paired against its base
# Holds /tmp/tavelo-bench.lock while it measures, like run.sh.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
here="$repo/bench/download"

# id|one-way delay ms|one-way jitter ms|loss per mille each way|location|file|label|estimate s per run
cells_table='rtt0|0|0|0|/|big.bin|RTT ~0 on the emulated link|4
rtt20|10|0|0|/|big.bin|RTT 20 ms|8
rtt100|50|0|0|/|big.bin|RTT 100 ms|18
jitter100|50|5|0|/|big.bin|RTT 100 ± 10 ms|20
loss100|50|0|5|/|big.bin|RTT 100 ms, 0.5 % loss each way|33
rtt300|150|0|0|/|big.bin|RTT 300 ms|43
cap100|50|0|0|/capped/|big.bin|RTT 100 ms, nginx limit_rate 2m|85
small100|50|0|0|/|small.bin|300 KB at RTT 100 ms|4
update20|10|0|0|/|update.bin|1.5 MB at RTT 20 ms|2
update100|50|0|0|/|update.bin|1.5 MB at RTT 100 ms|5
update300|150|0|0|/|update.bin|1.5 MB at RTT 300 ms|15'

runs=5 only="" quick=0 timeout_s=120 cc=bbr out_file="" log_file="" list=0 against=""
tavelo=${TAVELO_DOWNLOAD:-$repo/build/native/src/download/tavelo-download}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift ;;
    --cells) only=$2; shift ;;
    --quick) quick=1 ;;
    --timeout) timeout_s=$2; shift ;;
    --cc) cc=$2; shift ;;
    --out) out_file=$(realpath -m "$2"); shift ;;
    --log) log_file=$(realpath -m "$2"); shift ;;
    --tavelo) tavelo=$2; shift ;;
    --against) against=$(realpath "$2"); shift ;;
    --list) list=1 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[ "$quick" = 1 ] && runs=1
big_mib=100
[ "$quick" = 1 ] && big_mib=20

selected=()
while IFS= read -r line; do
  id=${line%%|*}
  if [ -z "$only" ] || [[ ",$only," == *",$id,"* ]]; then selected+=("$line"); fi
done <<<"$cells_table"
[ ${#selected[@]} -gt 0 ] || { echo "no cell matches --cells $only (see --list)" >&2; exit 2; }

# Seconds per run measured on 15 shared cores; a quick run's big file is a fifth.
estimate=0
for line in "${selected[@]}"; do
  per_run=${line##*|}
  [ "$quick" = 1 ] && [[ "$line" == *"|big.bin|"* ]] && per_run=$(((per_run + 4) / 5))
  estimate=$((estimate + per_run * runs + 5))
done
tool_count=4
[ -n "$against" ] && tool_count=5 && estimate=$((estimate * 5 / 4))
bound=$(((${#selected[@]} * runs * tool_count * (timeout_s + 3)) + ${#selected[@]} * 5))
if [ "$list" = 1 ]; then
  echo "cells (id: condition, estimated s per run of all four tools):"
  for line in "${selected[@]}"; do
    IFS='|' read -r id _ _ _ _ _ label est <<<"$line"
    echo "  $id: $label, ~$est s"
  done
  echo "estimate for $runs runs: ~$((estimate / 60)) min"
  exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "wan.sh needs root (namespaces, taps, nftables)" >&2; exit 1; }
[ -x "$tavelo" ] || { echo "no tavelo-download at $tavelo (scripts/build.sh native, or --tavelo PATH)" >&2; exit 1; }
tavelo=$(realpath "$tavelo")
[ -z "$against" ] || [ -x "$against" ] || { echo "--against: no program at $against" >&2; exit 1; }
PATH=$PATH:/usr/sbin
for tool in vde_switch wirefilter nft ip ss aria2c axel curl nginx; do
  command -v "$tool" >/dev/null || { "$repo/scripts/install-deps.sh"; break; }
done
case "$cc" in bbr | reno) ;; *) echo "--cc: bbr or reno (what a namespace may choose)" >&2; exit 2 ;; esac

# Held on a descriptor of this shell, so that Ctrl-C leaves the prompt only
# after the clean-up.
exec 9>/tmp/tavelo-bench.lock
flock -n 9 || { echo "waiting for /tmp/tavelo-bench.lock (another benchmark runs)" >&2; flock 9; }
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

echo "wan.sh: ${#selected[@]} cells x $runs runs x $tool_count tools; estimate ~$((estimate / 60 + 1)) min," \
  "bound $(((bound + 59) / 60)) min (every run timing out at $timeout_s s)" >&2

# Names carry the pid so that two benches, or a leftover, never collide.
tag="tw$$"
srv="$tag-srv" cli="$tag-cli"
tap_srv="${tag}s" tap_cli="${tag}c"
addr_srv=10.201.$(($$ % 250)).1 addr_cli=10.201.$(($$ % 250)).2
work=$(mktemp -d /tmp/tavelo-wan.XXXXXX)
mounted=0 made_srv=0 made_cli=0 nginx_pid="" measure_pid=""

stop_pidfile() {
  local pid
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || true
  # A daemon's parent is init: gone once it is a zombie.
  for _ in $(seq 50); do ps -o stat= -p "$pid" | grep -q '^[^Z]' || break; sleep 0.02; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$1"
}
stop_namespace() {
  # Only what this script started runs in its namespaces.
  local pids
  read -r -a pids <<<"$(ip netns pids "$1" 2>/dev/null | tr '\n' ' ')"
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null && sleep 0.2
  read -r -a pids <<<"$(ip netns pids "$1" 2>/dev/null | tr '\n' ' ')"
  [ ${#pids[@]} -gt 0 ] && kill -9 "${pids[@]}" 2>/dev/null
  ip netns del "$1" 2>/dev/null
}
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  set +e
  [ "$rc" != 0 ] && echo "wan.sh: stopped (exit $rc), removing what it made" >&2
  if [ -n "$measure_pid" ]; then kill "$measure_pid" 2>/dev/null; wait "$measure_pid" 2>/dev/null; fi
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  stop_pidfile "$work/wirefilter.pid"
  stop_pidfile "$work/switch-srv.pid"
  stop_pidfile "$work/switch-cli.pid"
  [ "$made_srv" = 1 ] && stop_namespace "$srv"
  [ "$made_cli" = 1 ] && stop_namespace "$cli"
  [ -n "$log_file" ] && [ -f "$work/access.log" ] && cp "$work/access.log" "$log_file"
  if [ "$mounted" = 1 ]; then
    umount "$work" 2>/dev/null || { sleep 0.5; umount -l "$work"; }
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount -t tmpfs -o size=1g,mode=755 tavelo-wan "$work"
mounted=1
mkdir -p "$work/www" "$work/tmp" "$work/out"
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/www/big.bin"
head -c 300000 /dev/urandom >"$work/www/small.bin"
head -c 1500000 /dev/urandom >"$work/www/update.bin"

ip netns add "$srv" && made_srv=1
ip netns add "$cli" && made_cli=1
for ns in "$srv" "$cli"; do
  ip netns exec "$ns" ip link set lo up
  # Same congestion control for every tool; no cached ssthresh or RTT from
  # the previous run of another tool.
  ip netns exec "$ns" sysctl -q -w net.ipv4.tcp_congestion_control="$cc" \
    net.ipv4.tcp_no_metrics_save=1
done

# A hub per side owns the side's tap (made in the namespace it runs in).
ip netns exec "$srv" vde_switch --hub --sock "$work/switch-srv" --tap "$tap_srv" \
  --daemon --pidfile "$work/switch-srv.pid" 9>&-
ip netns exec "$cli" vde_switch --hub --sock "$work/switch-cli" --tap "$tap_cli" \
  --daemon --pidfile "$work/switch-cli.pid" 9>&-
for _ in $(seq 100); do
  ip netns exec "$srv" ip link show "$tap_srv" >/dev/null 2>&1 &&
    ip netns exec "$cli" ip link show "$tap_cli" >/dev/null 2>&1 && break
  sleep 0.05
done
ip netns exec "$srv" ip addr add "$addr_srv/24" dev "$tap_srv"
ip netns exec "$cli" ip addr add "$addr_cli/24" dev "$tap_cli"
ip netns exec "$srv" ip link set "$tap_srv" up
ip netns exec "$cli" ip link set "$tap_cli" up
# Fixed neighbours: no ARP round trip through the delay inside a run.
mac_srv=$(ip netns exec "$srv" cat "/sys/class/net/$tap_srv/address")
mac_cli=$(ip netns exec "$cli" cat "/sys/class/net/$tap_cli/address")
ip netns exec "$srv" ip neigh replace "$addr_cli" lladdr "$mac_cli" dev "$tap_srv" nud permanent
ip netns exec "$cli" ip neigh replace "$addr_srv" lladdr "$mac_srv" dev "$tap_cli" nud permanent

sed -e "s|@DIR@|$work|g" -e "s|@ADDR@|$addr_srv|g" "$here/wan-nginx.conf.in" >"$work/nginx.conf"
ip netns exec "$srv" nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" 9>&- &
nginx_pid=$!

link() {  # one-way delay, one-way jitter (ms)
  stop_pidfile "$work/wirefilter.pid"
  local delay=()
  if [ "$2" != 0 ]; then delay=(-d "$1+$2U"); elif [ "$1" != 0 ]; then delay=(-d "$1"); fi
  wirefilter -v "$work/switch-srv:$work/switch-cli" "${delay[@]}" \
    --daemon --pidfile "$work/wirefilter.pid" 9>&-
  for _ in $(seq 100); do [ -s "$work/wirefilter.pid" ] && break; sleep 0.02; done
}
loss() {  # per mille, each way: the client drops what arrives from the server and back
  local ns tap
  for ns in "$srv" "$cli"; do
    tap=$tap_cli
    [ "$ns" = "$srv" ] && tap=$tap_srv
    ip netns exec "$ns" nft delete table inet wanloss 2>/dev/null || true
    [ "$1" = 0 ] && continue
    ip netns exec "$ns" nft -f - <<EOF
table inet wanloss {
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "$tap" numgen random mod 1000 < $1 counter drop
  }
}
EOF
  done
}

link 0 0
for _ in $(seq 100); do
  ip netns exec "$cli" curl -s -o /dev/null "http://$addr_srv/small.bin" && break
  sleep 0.05
done
ip netns exec "$cli" curl -sf -o /dev/null "http://$addr_srv/small.bin" ||
  { echo "the server in the namespace does not answer" >&2; cat "$work/error.log" >&2; exit 1; }

version() { "$@" 2>&1 | head -1; }
# The engine's source: the last commit of src/ in the tree the binary was built in.
tavelo_src=$(git -C "$(dirname "$tavelo")" log -1 --format=%h -- :/src 2>/dev/null || echo "?")
tavelo_dirty=$(git -C "$(dirname "$tavelo")" status --porcelain --untracked-files=no -- :/src 2>/dev/null | head -1 || true)
results="$work/results.jsonl"
: >"$results"
began=$(date +%s)
for line in "${selected[@]}"; do
  IFS='|' read -r id delay jitter permille location file label _ <<<"$line"
  echo "== $id: $label" >&2
  link "$delay" "$jitter"
  loss "$permille"
  cell_began=$(date +%s)
  # In the background so that a signal to this script is handled at once.
  ip netns exec "$cli" python3 "$here/wan_measure.py" cell --cell "$id" --label "$label" \
    --url "http://$addr_srv$location$file" --original "$work/www/$file" --out-dir "$work/out" \
    --tavelo "$tavelo" ${against:+--against "$against"} --runs "$runs" --timeout "$timeout_s" --rtt-ms $((2 * delay)) \
    --server-ns "$srv" --log "$work/access.log" --results "$results" &
  measure_pid=$!
  wait "$measure_pid"
  measure_pid=""
  dropped=""
  if [ "$permille" != 0 ]; then
    dropped=$(for ns in "$srv" "$cli"; do ip netns exec "$ns" nft list table inet wanloss; done |
      grep -o 'packets [0-9]*' | awk '{n += $2} END {print ", " n " packets dropped"}')
  fi
  echo "   $id took $(($(date +%s) - cell_began)) s$dropped" >&2
done
loss 0
elapsed=$(($(date +%s) - began))

{
  echo "Measured by \`bench/download/wan.sh --runs $runs${only:+ --cells $only}$([ "$quick" = 1 ] && echo ' --quick')\`" \
    "on $(date -u +%Y-%m-%d) ($(nproc) CPUs, kernel $(uname -r)), $((elapsed / 60)) min $((elapsed % 60)) s."
  echo
  echo "- Path: client and server network namespaces, a tap device each on a \`vde_switch --hub\`," \
    "the hubs joined by \`wirefilter\` (\`-d\` half the round trip each way, FIFO; jitter \`-d 50+5\`:" \
    "uniform ±5 ms each way); loss: nftables \`numgen random mod 1000 < 5 drop\` on the input of both" \
    "namespaces (0.5 % each way). TCP congestion control \`$cc\` in both namespaces for every tool," \
    "\`tcp_no_metrics_save=1\`; tcp_rmem $(ip netns exec "$cli" sysctl -n net.ipv4.tcp_rmem | tr '\t' ' ')," \
    "tcp_wmem $(ip netns exec "$srv" sysctl -n net.ipv4.tcp_wmem | tr '\t' ' ') (the namespace's defaults)."
  echo "- Files: ${big_mib} MiB, 300 000 B and 1 500 000 B of random bytes on a tmpfs, fetched into a tmpfs;" \
    "every download checked (size and SHA-256). The tools take turns run by run, the first tool" \
    "rotating; before each run the server has no open connection left. A run over ${timeout_s} s is killed" \
    "and counted as a time-out."
  echo "- Server: $(nginx -v 2>&1 | sed 's/^nginx version: //'), 2 workers, sendfile, keep-alive on" \
    "(nginx's defaults); bytes = sum of \`\$bytes_sent\` of the run's requests (the run is tagged in" \
    "the query string)."
  echo "- Tools: tavelo-download \`--connections 5\` ($tavelo, engine source commit $tavelo_src${tavelo_dirty:+ with local changes}, built $(date -u -r "$tavelo" '+%Y-%m-%d %H:%M'));" \
    "${against:+the --against build $against (engine source commit $(git -C "$(dirname "$against")" log -1 --format=%h -- :/src 2>/dev/null || echo "?"), built $(date -u -r "$against" '+%Y-%m-%d %H:%M')); }$(version aria2c --version) \`-x5 -s5 -k1M\`; $(version axel --version) \`-n 5\`;" \
    "$(version curl --version | cut -d' ' -f1-2)."
  echo "- srtt under load: the server's smoothed round trip (\`ss -ti\`) of the run's connections," \
    "sampled every 0.25 s; the wirefilter and tap queues fill under load. Retransmitted segments:" \
    "the server's \`RetransSegs\` over the run; besides the loss rule they count what the emulated" \
    "link itself dropped."
  echo
  python3 "$here/wan_measure.py" table --results "$results"
} | tee ${out_file:+"$out_file"}
