# Stands in for a test whose tools were missing when the build was configured, and fails naming
# them:
#   cmake -DTEST=<name> -DTOOLS=<tool,tool> -P MissingTools.cmake
string(REPLACE "," " and " tools "${TOOLS}")
message(FATAL_ERROR "${TEST} cannot run: this machine has no ${tools}. Install them "
                    "(scripts/setup does) and configure the build again.")
