// engine/TextureLodJob.h
//
// The offline job that rebuilds the five texture levels of detail: every image
// of a source folder is scaled to 1, 1/2, 1/4, 1/8 and 1/16 of its size (at
// least 8 pixels a side, bell filter, each level resampled from the one
// before) and saved as "data\textures\LOD1..5\<name>", its format following
// the name's extension.
//
// Nothing is lost when the job cannot work: the source is listed first, the
// levels are written to a staging folder (every write, flush and close
// checked), and the five output folders are replaced, each by one rename,
// only when at least one image was converted and every level of every image
// loaded was written. An image that cannot be loaded, or whose header claims
// more than 8192 pixels a side, is reported and left out; the others go on.
#pragma once

// The folder used when the command line names none.
extern const char* const kDefaultTextureSource;

// Runs the job and returns the number of images whose five levels were all
// written; -1 when the job failed (the source folder cannot be read, a level
// could not be written, or the folders could not be replaced), in which case
// the output folders are as they were.
int RunTextureLodJob(const char* sourceFolder);
