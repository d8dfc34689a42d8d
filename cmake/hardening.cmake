# Release builds are hardened as Debian hardens its packages: fortified libc
# calls, stack protector and clash protection, control-flow protection, a
# position-independent executable and relocations made read-only at start-up.
# Debug and fuzz builds stay as they are: the sanitizers check more than
# fortification does, and _FORTIFY_SOURCE needs an optimised build.
option(SESRV_HARDENING "Harden the Release build (fortify, stack protector, PIE, full RELRO)" ON)
# The flags are those of ELF and glibc builds; MinGW's compiler breaks down on
# stack clash protection for 64-bit Windows, and its linker makes the program
# relocatable with a non-executable stack and heap by itself.
if(NOT SESRV_HARDENING OR MINGW)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A compiler that predefines _FORTIFY_SOURCE would warn about the redefinition.
add_compile_options("$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

# -fcf-protection exists only on x86; elsewhere the compiler refuses it.
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "SESRV_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options("$<$<CONFIG:Release>:${flag}>")
  endif()
endforeach()

# Full RELRO where the linker is an ELF one (GNU ld, gold, lld) that takes
# -z; Apple's linker has no -z and refuses the link.
include(CheckLinkerFlag)
if(NOT APPLE)
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" SESRV_LINKER_TAKES_RELRO)
endif()
if(SESRV_LINKER_TAKES_RELRO)
  add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")
endif()
