// Luftmodstanden virker mod farten og vokser med farten i anden.
X, Y, VX, VY := RK4(VX, VY, -K / M * SQR(VX * VX + VY * VY) * VX, -G - K / M * SQR(VX * VX + VY * VY) * VY, T)
T := T + DT
