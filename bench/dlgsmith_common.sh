# Shared by the Dlgsmith benchmarks (sourced): a scratch folder $work that
# is removed at exit, and seconds COMMAND..., the wall time of one run.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # seconds COMMAND...: wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
