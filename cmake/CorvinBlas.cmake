# BLAS and LAPACK for the library: BLAS_LIBRARIES and LAPACK_LIBRARIES.
#
# With a vendor asked for (-DBLA_VENDOR=OpenBLAS), FindBLAS and FindLAPACK choose. Otherwise the
# reference libraries are linked by their own files: Debian keeps them in blas/ and lapack/ beside
# libblas.so and liblapack.so, which are links the system's alternatives may point at another
# implementation. Which one a program loads at run time stays the system's choice.
if(DEFINED BLA_VENDOR)
  find_package(BLAS REQUIRED)
  find_package(LAPACK REQUIRED)
  return()
endif()

set(_corvin_blas_dirs)
foreach(_prefix IN LISTS CMAKE_SYSTEM_PREFIX_PATH)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    list(APPEND _corvin_blas_dirs ${_prefix}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
  list(APPEND _corvin_blas_dirs ${_prefix}/lib)
endforeach()
find_library(CORVIN_REFERENCE_BLAS NAMES blas PATHS ${_corvin_blas_dirs} PATH_SUFFIXES blas NO_DEFAULT_PATH)
find_library(CORVIN_REFERENCE_LAPACK NAMES lapack PATHS ${_corvin_blas_dirs} PATH_SUFFIXES lapack NO_DEFAULT_PATH)
unset(_corvin_blas_dirs)

if(CORVIN_REFERENCE_BLAS AND CORVIN_REFERENCE_LAPACK)
  set(BLAS_LIBRARIES ${CORVIN_REFERENCE_BLAS})
  set(LAPACK_LIBRARIES ${CORVIN_REFERENCE_LAPACK})
  message(STATUS "Reference BLAS and LAPACK: ${BLAS_LIBRARIES} ${LAPACK_LIBRARIES}")
else()
  # No reference directories (not a Debian layout): the generic libblas and liblapack.
  set(BLA_VENDOR Generic)
  find_package(BLAS REQUIRED)
  find_package(LAPACK REQUIRED)
endif()
