// The benchmarks' main: the tables and installs the start-up makes, so that a measured frame does the
// work a played one does (the items' shadows, the hero's draw flags, the owners' commands).
#include <benchmark/benchmark.h>

#include "core/flow/init.h"
#include "core/flow/module_table.h"

int main(int argc, char** argv) {
    Module_SetTable(ModuleTable);
    ObjectType_SetTable(ObjectTypeTable);
    Init_InstallOwners();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
