// Model conversion's tables that the display start-up builds.
#pragma once

void Model_BuildColourTable(float gamma);  // the vertex colour table for a gamma
