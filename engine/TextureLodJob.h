// engine/TextureLodJob.h
//
// The offline job that rebuilds the five texture levels of detail: every image
// of a source folder is scaled to 1, 1/2, 1/4, 1/8 and 1/16 of its size (at
// least 8 pixels a side, bell filter, each level resampled from the one
// before) and saved as "data\textures\LOD1..5\<name>", its format following
// the name's extension.
//
// Nothing is lost when the job cannot work: the source is listed first, the
// levels are written to a staging folder, and the five output folders are
// replaced only when at least one image was converted.
#pragma once

// The folder used when the command line names none.
extern const char* const kDefaultTextureSource;

// Runs the job and returns the number of images whose five levels were all
// saved; -1 when the source folder cannot be read.
int RunTextureLodJob(const char* sourceFolder);
