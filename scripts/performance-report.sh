#!/usr/bin/env bash
# Builds vael.dll and the stand-in renderer and prints the README's performance table:
# vael-host bench under Wine (arguments go to it, e.g. --repeats 15). Timings depend on what
# else the machine is doing; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/vael-host bench "$@"
