#!/usr/bin/env bash
# slurm-audit's account of an audit that did not finish, against a stand-in Slurm whose queue
# says what a real one says when tasks are cancelled before they start: the tasks listed
# together as "JOB_[1-3]" with one state, and no log for them. The output folder holds a "%",
# which sbatch would read as a pattern unless it is written "%%".
# Usage: slurm_audit_states.sh SLURM_AUDIT RIFFDUMP
set -euo pipefail
slurm_audit="$1"
riffdump="$2"
fail() {
  echo "slurm_audit_states: FAILED: $*" >&2
  exit 1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/100% done"
# sbatch notes its arguments and answers job ids 100 (the array) and 101 (the merge).
cat >"$work/bin/sbatch" <<'TOOL'
#!/usr/bin/env bash
printf '%s\n' "$@" >>"$FAKE_SLURM/sbatch.args"
cat >/dev/null
if grep -q -- '--array' <<<"$*"; then echo 100; else echo 101; fi
TOOL
cat >"$work/bin/squeue" <<'TOOL'
#!/usr/bin/env bash
printf '100_0 COMPLETED\n100_[1-2,3%%1] CANCELLED\n101 CANCELLED\n'
TOOL
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/scancel"
chmod +x "$work/bin/"*
: >"$work/100% done/100_0.log"
echo "/nowhere.wav" >"$work/list"
status=0
FAKE_SLURM="$work" PATH="$work/bin:$PATH" RIFFDUMP="$riffdump" RIFFSCOPE_AUDIT_POLL=0 \
  "$slurm_audit" "$work/list" "$work/100% done.db" 4 >"$work/out" 2>"$work/err" || status=$?
cat "$work/err"
[ $status -eq 1 ] || fail "status $status, not 1"
grep -q -- "--output=$work/100%% done.db.logs/%A_%a.log" "$work/sbatch.args" ||
  fail "the array's log pattern does not escape the folder's %: $(grep output "$work/sbatch.args")"
grep -q -- "--output=$work/100%% done.db.logs/%j.log" "$work/sbatch.args" ||
  fail "the merge's log pattern does not escape the folder's %"
for task in 1 2 3; do
  grep -qx "slurm-audit: task $task (job 100_$task) ended CANCELLED; it wrote no log (it did not start)" "$work/err" ||
    fail "task $task is not said CANCELLED without a log"
done
grep -q "task 0 " "$work/err" && fail "the completed task is said to have failed"
grep -q "3 of 4 tasks did not finish" "$work/err" || fail "the count of tasks is not said"
echo "1 passed, 0 failed"
