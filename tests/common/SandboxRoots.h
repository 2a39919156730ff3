#pragma once
#include "qv_presetmanager/QVFilemanager.h"

#include <juce_core/juce_core.h>
#include <unistd.h>

// A temporary stand-in for the per-user and machine-wide data roots, one per
// test process and removed when it ends, so that no test reads or writes the
// real product folders. Named by process: CTest runs tests in parallel.
inline const QVFilemanager::Roots& sandboxRoots()
{
    struct Sandbox
    {
        juce::File base = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("tamro_sandbox_" + juce::String((int) getpid()));
        QVFilemanager::Roots roots;

        Sandbox()
        {
            base.getChildFile("user").createDirectory();
            base.getChildFile("common").createDirectory();
            roots = { base.getChildFile("user"), base.getChildFile("common"), base.getChildFile("bin/Tamro.so") };
        }
        ~Sandbox() { base.deleteRecursively(); }
    };
    static Sandbox sandbox;
    return sandbox.roots;
}
