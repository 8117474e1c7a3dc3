# Entry points for a fresh Debian 12 machine; each installs what it lacks.
#   make run     build and start the window
#   make check   build and run the Linux tests (sanitizers): the quick loop
#   make test    build and run every test (that, Windows under wine, fuzzer)
# Further targets: make bench (release benchmarks), make install (see below),
# make windows-package (the zip for Windows users), make windows-installer
# (its setup.exe), make deb (the Debian packages), make format (the C++
# files laid out as .clang-format says).

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

PREFIX ?= /usr/local
VERSION := $(shell grep -m1 '^project' CMakeLists.txt | grep -o 'VERSION [0-9.]*' | cut -d' ' -f2)
PACKAGE := dist/restart-reader-$(VERSION)-win64.zip

.PHONY: run check test bench windows windows-package windows-installer fuzz install clean deb format

run:
	@scripts/install-deps run
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/release --target restart-reader
	@build/release/app/restart-reader

# Configures $(1) as a build for 64-bit Windows against the Qt, netCDF and
# QCustomPlot for Windows that scripts/windows-qt, windows-netcdf and
# windows-qcustomplot keep (and build, the first time on a machine). When
# their prefixes change, the build's configuration starts afresh, so that no
# library is found where an older copy was.
define configure_windows
	@qt=$$(scripts/windows-qt) && netcdf=$$(scripts/windows-netcdf) && \
	qcustomplot=$$(RESTART_WINDOWS_QT="$$qt" scripts/windows-qcustomplot) && \
	libraries="$$qt;$$netcdf;$$qcustomplot" && fresh= && \
	if [ "$$(cat $(1)/restart-libraries.txt 2>/dev/null)" != "$$libraries" ]; then fresh=--fresh; fi && \
	cmake $$fresh -S . -B $(1) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_PREFIX_PATH="$$libraries" -DQT_HOST_PATH=/usr \
	  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
	  $(2) > /dev/null && \
	echo "$$libraries" > $(1)/restart-libraries.txt
endef

# Both programs and all their tests for 64-bit Windows, and the wine prefix
# they run in; ctest runs them under wine below.
windows:
	$(call configure_windows,build/windows,-DCMAKE_BUILD_TYPE=Debug -DRESTART_WERROR=ON)
	@cmake --build build/windows -j $(JOBS)
	@WINEPREFIX=$(CURDIR)/build/windows/wineprefix WINEDEBUG=-all /usr/lib/wine/wine64 \
	  wineboot --init > /dev/null 2>&1; \
	  WINEPREFIX=$(CURDIR)/build/windows/wineprefix /usr/lib/wine/wineserver -w

# The Linux build under the sanitizers, and one ctest run over its tests and
# those that $(1) hands in (the Windows build, the fuzzer); both targets
# share its folder, so that either rebuilds only what changed.
define run_tests
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DRESTART_WERROR=ON -DRESTART_SANITIZE=ON $(1) $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS)
endef

check:
	@scripts/install-deps check
	$(call run_tests,-DRESTART_WINDOWS_BUILD= -DRESTART_FUZZER= -DRESTART_DEB_FOLDER= \
	  -DRESTART_WINDOWS_INSTALLER=)

# The Debian packages are installed on this machine and removed again by
# their tests (as root; skipped otherwise); the Windows installer is tested
# under wine.
test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory windows
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory deb > /dev/null
	@$(MAKE) --no-print-directory windows-installer > /dev/null
	$(call run_tests,-DRESTART_WINDOWS_BUILD=$(CURDIR)/build/windows \
	  -DRESTART_FUZZER=$(CURDIR)/build/fuzz/tests/fuzz/parse_value_fuzzer \
	  -DRESTART_DEB_FOLDER=$(CURDIR)/dist -DRESTART_WINDOWS_INSTALLER=$(CURDIR)/$(INSTALLER))

# restart-reader.exe (one file, Qt linked in), restart-tool.exe, a README for
# Windows users, the licence (LICENSE.txt) and the notices and licences of
# what is linked in, zipped.
windows-package:
	@scripts/install-deps test
	$(call configure_windows,build/windows-release,-DCMAKE_BUILD_TYPE=Release -DRESTART_BUILD_TESTS=OFF)
	@cmake --build build/windows-release -j $(JOBS) --target restart-reader restart-tool
	@rm -rf build/package && mkdir -p build/package/restart-reader-$(VERSION) dist
	@x86_64-w64-mingw32-strip -o build/package/restart-reader-$(VERSION)/restart-reader.exe \
	  build/windows-release/app/restart-reader.exe
	@x86_64-w64-mingw32-strip -o build/package/restart-reader-$(VERSION)/restart-tool.exe \
	  build/windows-release/cli/restart-tool.exe
	@sed 's/$$/\r/' packaging/windows/README.txt > build/package/restart-reader-$(VERSION)/README.txt
	@sed 's/$$/\r/' packaging/windows/LICENSES.txt > build/package/restart-reader-$(VERSION)/LICENSES.txt
	@sed 's/$$/\r/' LICENSE > build/package/restart-reader-$(VERSION)/LICENSE.txt
	@mkdir -p build/package/restart-reader-$(VERSION)/licences
	@sed 's/$$/\r/' /usr/share/common-licenses/LGPL-3 > build/package/restart-reader-$(VERSION)/licences/LGPL-3.txt
	@for notice in qt6-base:libqt6core6 qcustomplot:libqcustomplot-dev cli11:libcli11-dev \
	    mingw-w64:mingw-w64-common gcc-runtime:gcc-mingw-w64-base netcdf:libnetcdf-dev \
	    tomlplusplus:libtomlplusplus-dev; do \
	  sed 's/$$/\r/' /usr/share/doc/$${notice#*:}/copyright \
	    > build/package/restart-reader-$(VERSION)/licences/$${notice%%:*}.txt || exit 1; \
	done
	@rm -f $(PACKAGE)
	@cd build/package && zip -q -r -X ../../$(PACKAGE) restart-reader-$(VERSION)
	@echo $(PACKAGE)

# dist/restart-reader-<version>-setup.exe: the files of the zip, installed
# for one user by the installer of packaging/windows/installer.nsi (NSIS).
INSTALLER := dist/restart-reader-$(VERSION)-setup.exe
windows-installer: windows-package
	@cmake --build build/windows-release -j $(JOBS) --target restart-path-entry restart_icon
	@packaging/windows/installer_files.sh build/package/restart-reader-$(VERSION) \
	  > build/package/installer-files.nsh
	@makensis -V2 -DVERSION=$(VERSION) -DSOURCE=$(CURDIR)/build/package/restart-reader-$(VERSION) \
	  -DFILES=$(CURDIR)/build/package/installer-files.nsh \
	  -DHELPER=$(CURDIR)/build/windows-release/packaging/restart-path-entry.exe \
	  -DICON=$(CURDIR)/build/windows-release/packaging/icon/restart-reader.ico \
	  -DOUTFILE=$(CURDIR)/$(INSTALLER) packaging/windows/installer.nsi
	@echo $(INSTALLER)

# The libFuzzer target for ParseValue, built with clang; run by ctest above.
fuzz:
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DRESTART_FUZZ=ON -DRESTART_WERROR=ON > /dev/null
	@cmake --build build/fuzz

bench:
	@scripts/install-deps test
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF -DRESTART_BUILD_BENCH=ON > /dev/null
	@cmake --build build/bench
	@for b in build/bench/bench/*_bench; do $$b; done

# dist/restart-reader_<version>_amd64.deb (both programs, their desktop entry,
# icon, manual pages and completion) and dist/python3-restart-reader_..., the
# module for Debian's python3, built with Debian's hardening flags; the
# date inside is that of the last commit, so a build gives the same package.
DEB_BUILD := build/deb
deb:
	@scripts/install-deps test
	@SOURCE_DATE_EPOCH=$$(git log -1 --format=%ct 2>/dev/null || date +%s) \
	  cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESTART_BUILD_TESTS=OFF \
	  -DRESTART_BUILD_PYTHON=ON -DRESTART_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@rm -f $(DEB_BUILD)/*.deb && cd $(DEB_BUILD) && cpack -G DEB > /dev/null
	@mkdir -p dist && for deb in $(DEB_BUILD)/*.deb; do \
	  cp $$deb dist/ && echo dist/$${deb##*/}; done

# The window, its desktop entry and the restart file type, under $(PREFIX);
# DESTDIR=<folder> stages them for a package instead.
install:
	@scripts/install-deps run
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/release -j $(JOBS) --target restart-reader
	@DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build dist

# Every C++ file of the project, in place, as .clang-format lays it out.
format:
	@scripts/install-deps check
	@git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i --style=file

# The Python module restart_reader, built for Debian's python3 in place for
# its tests and benchmarks: build/python/python on PYTHONPATH imports it.
# python-bench runs the benchmarks of bench/python_*.py on it.
.PHONY: python python-bench
PYTHON_BUILD := build/python
PYTHON_RUN := PYTHONPATH=$(CURDIR)/$(PYTHON_BUILD)/python /usr/bin/python3

python:
	@scripts/install-deps test
	@cmake -S . -B $(PYTHON_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESTART_BUILD_GUI=OFF \
	  -DRESTART_BUILD_TESTS=OFF -DRESTART_BUILD_PYTHON=ON $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(PYTHON_BUILD) -j $(JOBS) --target restart_reader restart-tool
	@echo "$(PYTHON_RUN) -c 'import restart_reader'"

python-bench: python
	@$(PYTHON_RUN) bench/python_read_bench.py
	@$(PYTHON_RUN) bench/python_table_bench.py --tool $(CURDIR)/$(PYTHON_BUILD)/cli/restart-tool
	@$(PYTHON_RUN) bench/python_ensemble_bench.py --tool $(CURDIR)/$(PYTHON_BUILD)/cli/restart-tool
