// The plug-in's version, stated once: the resource script shows it in the dialog's caption,
// its name label and the version block, and scripts/package.sh names the release after it.
#pragma once

#define VAEL_VERSION "0.2"
