#!/usr/bin/env bash
# The console program's shared libraries, as the dynamic loader resolves them: never GDAL
# (only the raster library links it), and, in a shared build, the library vesculan.
set -euo pipefail
program=$1
shared=$2
libraries=$(ldd "$program")
if grep -qi 'gdal' <<<"$libraries"; then
  echo "vesculan-omni loads GDAL:"; echo "$libraries"; exit 1
fi
if [ "$shared" = ON ] && ! grep -q 'libvesculan\.so' <<<"$libraries"; then
  echo "a shared build's vesculan-omni without libvesculan.so:"; echo "$libraries"; exit 1
fi
if grep -q 'not found' <<<"$libraries"; then
  echo "vesculan-omni misses a library:"; echo "$libraries"; exit 1
fi
echo "vesculan-omni loads no GDAL"
