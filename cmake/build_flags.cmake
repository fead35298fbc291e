# The flags of each kind of build, chosen by explicit options, never by
# what CMAKE_CXX_FLAGS happens to hold:
# - SCREENMEM_FUZZ: libFuzzer's instrumentation with the sanitizers;
# - SCREENMEM_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer,
#   float-cast-overflow included, stopping at the first report;
# - SCREENMEM_STATIC: static executables, for the cross builds;
# - SCREENMEM_HARDENING: as dpkg-buildflags hardens with hardening=+all, on
#   ELF targets, where the compiler and linker take each flag; off with
#   the fuzzer or the sanitizers. Its flags, PIE's among them, go ahead of
#   CXXFLAGS and LDFLAGS, so that a packager's own come later and win.
if(SCREENMEM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SCREENMEM_SANITIZE)
  set(sanitizer_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitizer_flags})
  add_link_options(${sanitizer_flags})
  # The tests that meet the sanitizers' own signal handlers know by this.
  add_compile_definitions(SCREENMEM_SANITIZED)
endif()
if(SCREENMEM_STATIC)
  add_link_options(-static)
endif()

if(SCREENMEM_FUZZ OR SCREENMEM_SANITIZE)
  set(SCREENMEM_HARDENING OFF)
endif()
if(SCREENMEM_HARDENING AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  set(hardening_compile "")
  # -Werror=format-security only with -Wformat, as dpkg-buildflags gives
  # them: alone, g++ ignores it.
  foreach(flag -fstack-protector-strong "-Wformat -Werror=format-security")
    string(MAKE_C_IDENTIFIER "takes${flag}" takes)
    check_cxx_compiler_flag("${flag}" ${takes})
    if(${takes})
      string(APPEND hardening_compile " ${flag}")
    endif()
  endforeach()
  set(hardening_link "")
  foreach(flag -Wl,-z,relro -Wl,-z,now)
    string(MAKE_C_IDENTIFIER "links${flag}" links)
    check_linker_flag(CXX ${flag} ${links})
    if(${links})
      string(APPEND hardening_link " ${flag}")
    endif()
  endforeach()
  # PIE as flags in the same place, not as CMake's position-independent
  # property, whose -fPIE and -pie would come after a packager's -no-pie.
  # A static build stays a plain static executable.
  if(NOT SCREENMEM_STATIC)
    check_cxx_compiler_flag(-fPIE takes_fpie)
    check_linker_flag(CXX -pie links_pie)
    if(takes_fpie AND links_pie)
      string(PREPEND hardening_compile "-fPIE ")
      string(PREPEND hardening_link "-pie ")
    endif()
  endif()
  set(CMAKE_CXX_FLAGS "${hardening_compile} ${CMAKE_CXX_FLAGS}")
  set(CMAKE_EXE_LINKER_FLAGS "${hardening_link} ${CMAKE_EXE_LINKER_FLAGS}")
  # Fortified calls need optimisation: not in a Debug build.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
