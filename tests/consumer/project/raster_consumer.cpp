// Someone else's program on the installed raster library: a raster that is not there is
// refused as a vesculan::Error.

#include <cstdio>
#include <exception>

#include <vesculan/error.hpp>
#include <vesculan/raster.hpp>

int main(int argumentCount, char** arguments) {
  if (argumentCount < 2) return 2;
  try {
    const vesculan::RasterBand band(arguments[1]);
    std::printf("opened %lld x %lld\n", static_cast<long long>(band.columns()),
                static_cast<long long>(band.rows()));
  } catch (const vesculan::Error& error) {
    std::printf("raster refused: %d\n", error.code());
  } catch (const std::exception& caught) {
    std::printf("failed: %s\n", caught.what());
  }
  return 0;
}
