#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: made with initdb in a temporary folder and
# started with pg_ctl listening only on a Unix socket in that folder (no TCP port), trusted for
# the local account "postgres". PostgreSQL refuses to run as root, so when run as root the
# cluster belongs to the unprivileged account "postgres" (created by Debian's package) and is
# run through runuser; the folder is then that account's.
#
# Sourced by test.sh:
#   pg_cluster_start   starts the cluster; on success CROWNBOOK_TEST_SERVER holds its URI
#                      (postgresql://postgres@<socket folder, encoded>:<port>/postgres);
#                      returns 1 with a line on standard error when no server binaries exist
#                      or the cluster cannot start
#   pg_cluster_stop    stops the cluster and removes its folder (safe to call twice)
# Run as a program it starts a cluster, prints its URI and waits for Enter, then stops it (the
# benchmarks' server: CROWNBOOK_PG_DURABLE=1 scripts/pgcluster.sh, then
# CROWNBOOK_TEST_SERVER=<its URI> build/bench/cb_bench_server).

pg_cluster_dir=""

pg_cluster_bindir()
{
  local dir
  if command -v pg_config >/dev/null 2>&1; then
    dir=$(pg_config --bindir 2>/dev/null)
    [ -x "$dir/initdb" ] && { echo "$dir"; return 0; }
  fi
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# Runs a server program as the cluster's owner.
pg_cluster_as_owner()
{
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_cluster_start()
{
  local bindir port=5432
  if ! bindir=$(pg_cluster_bindir); then
    echo "PostgreSQL tests skipped: no server binaries (initdb, pg_ctl) are installed." >&2
    return 1
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "PostgreSQL tests skipped: running as root and there is no unprivileged account \"postgres\" to run the server." >&2
    return 1
  fi
  pg_cluster_dir=$(mktemp -d "${TMPDIR:-/tmp}/crownbook-pg.XXXXXX") || return 1
  chmod 700 "$pg_cluster_dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$pg_cluster_dir"
  # The C collation compares texts byte for byte, as the embedded engine does.
  if ! pg_cluster_as_owner "$bindir/initdb" -D "$pg_cluster_dir/data" -U postgres -A trust -E UTF8 --locale=C \
       >"$pg_cluster_dir/initdb.log" 2>&1; then
    echo "PostgreSQL tests skipped: initdb failed:" >&2
    cat "$pg_cluster_dir/initdb.log" >&2
    pg_cluster_stop
    return 1
  fi
  # Nothing of a throw-away cluster needs to survive a crash of the machine, so it never syncs,
  # unless CROWNBOOK_PG_DURABLE=1 asks for a server's usual settings (for benchmarks).
  local syncing="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  [ "${CROWNBOOK_PG_DURABLE:-}" = 1 ] && syncing=""
  if ! pg_cluster_as_owner "$bindir/pg_ctl" -D "$pg_cluster_dir/data" -l "$pg_cluster_dir/server.log" -w -t 60 \
       -o "-k $pg_cluster_dir -c listen_addresses= -p $port $syncing -c max_connections=200" \
       start >/dev/null; then
    echo "PostgreSQL tests skipped: the test server did not start:" >&2
    cat "$pg_cluster_dir/server.log" >&2
    pg_cluster_stop
    return 1
  fi
  local encoded=${pg_cluster_dir//\//%2F}
  export CROWNBOOK_TEST_SERVER="postgresql://postgres@$encoded:$port/postgres"
  echo "PostgreSQL test server: $CROWNBOOK_TEST_SERVER"
}

pg_cluster_stop()
{
  [ -n "$pg_cluster_dir" ] || return 0
  local bindir
  if [ -f "$pg_cluster_dir/data/postmaster.pid" ] && bindir=$(pg_cluster_bindir); then
    pg_cluster_as_owner "$bindir/pg_ctl" -D "$pg_cluster_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pg_cluster_dir"
  pg_cluster_dir=""
  unset CROWNBOOK_TEST_SERVER
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  trap pg_cluster_stop EXIT
  pg_cluster_start
  echo "Press Enter to stop the server."
  read -r _
fi
