// The demo data's costume files.
#pragma once

class CPkrWriter;

// Every costume's model file and suit texture file and the HUD portraits, in the folder in use.
void Demo_AddCostumeFiles(CPkrWriter& archive);
