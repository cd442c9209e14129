#!/usr/bin/env bash
# A library of the project (the core, the raster library) holds no mutable global or static
# state: no object of its own in a data, bss or thread-local section, but for the ones listed
# here with their reason.
#   no_static_state.sh LIBRARY
set -euo pipefail
library=$1
# - The FFT library's planner is shared by the whole process and not thread-safe: one lock
#   around planning, and the flag that sets the FFT library up for threads once.
# - The linear-algebra headers (Eigen, used by the model fits) keep the processor's cache
#   sizes, found once on first use under a thread-safe initialisation and only read after;
#   and, in builds without optimisation, their empty index placeholders (Eigen::all, last,
#   fix<N>), objects without members that are never written.
allowed='^((guard variable for )?Eigen::internal::manage_caching_sizes\(.*\)::m_cacheSizes|Eigen::(all|last|lastp1|fix<-?[0-9]+>))$'
allowed="^vesculan::fftwPlannerLock\(\)::(lock|setUp)$|$allowed"
# - A shared library's start-up code: the object's own handle, the end of the transactional
#   memory clone table and the flag that its destructors ran.
allowed="^(__dso_handle|__TMC_END__|completed\.[0-9]+)$|$allowed"
# Objects (flag O) in writable sections; read-only-after-relocation data (vtables, type
# information, tables of pointers) and the compiler's references to exception type
# information are no state.
found=$(objdump -t "$library" |
  awk '{ for (i = 1; i < NF; ++i) if ($i == "O") { print $(i + 1), $NF; break } }' |
  awk '$1 ~ /^\.(bss|data|tbss|tdata)/ && $1 !~ /^\.data\.rel\.ro/ { print $2 }' |
  { grep -v -E '^DW\.ref\.' || true; } |
  { grep -v -E '^_*(asan|ubsan|sancov|odr_asan)' || true; } |
  c++filt | sort -u)
unexpected=$(printf '%s\n' "$found" | grep -v -E "$allowed" | grep -v '^$' || true)
if [ -n "$unexpected" ]; then
  echo "mutable static state in $library:"
  printf '  %s\n' "$unexpected"
  exit 1
fi
echo "no mutable static state in $(basename "$library") but the ones listed"
