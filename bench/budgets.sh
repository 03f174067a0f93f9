#!/usr/bin/env bash
# Every wait a guest feels and the booth's memory, measured in one run; prints a table
# and the same rows as JSON (bench/budgets.py --help names the rows).
#
#   bench/budgets.sh [--short] [--json FILE] [BUILD_DIR]
#
# Needs the build's velano_bench, velano-tool, kvDoIt and Velano, hyperfine, djpeg and
# cjpeg, and Xvfb (scripts/setup.sh installs them). --short takes each row once with small
# counts: what CI runs to see that the command still works.
set -euo pipefail
exec python3 "$(dirname "$0")/budgets.py" "$@"
